// AMF0 reader over arbitrary bytes: every value it accepts must write back
// and read again without error.
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    amf::Amf0Reader reader(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    amf::Amf0Writer writer;
    int values = 0;
    while (!reader.atEnd()) {
        auto v = reader.read();
        if (!v) break;
        writer.write(*v);
        ++values;
    }
    amf::Amf0Reader again(writer.data());
    for (int i = 0; i < values; ++i) {
        if (!again.read()) std::abort();
    }
    return 0;
}
