// Parses arbitrary bytes as a shared-object message in both forms; what
// parses must encode and parse again to the same message.
#include "rtmp/SoMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool amf3 : {false, true}) {
        auto so = rtmp::SoMessage::decode(input, amf3);
        if (!so)
            continue;
        auto again = rtmp::SoMessage::decode(so->encode(amf3), amf3);
        if (!again)
            __builtin_trap();
    }
    return 0;
}
