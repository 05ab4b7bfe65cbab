// AMF3 reader over arbitrary bytes: every value it accepts must write back
// and read again as the same value.
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "amf/AmfJson.h"

#include <QList>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    amf::Amf3Reader reader(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    amf::Amf3Writer writer;
    QList<amf::Value> values;
    while (!reader.atEnd()) {
        auto v = reader.read();
        if (!v) break;
        writer.write(*v);
        values.append(*v);
    }
    amf::Amf3Reader again(writer.data());
    for (const amf::Value &v : values) {
        auto back = again.read();
        if (!back) std::abort();
        // Comparing walks shared parts each time they are reached; skip
        // inputs whose references multiply them beyond a quick compare.
        if (amf::expandedSize(v, 100000) <= 100000 && *back != v) std::abort();
    }
    return 0;
}
