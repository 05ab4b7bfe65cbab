// Parses arbitrary bytes as tunnel requests and responses, and their paths.
#include "rtmp/TunnelFraming.h"

#include <cstddef>
#include <cstdint>

// Takes messages off the front of the input until one does not parse, first as responses and then
// as requests, both from the first byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using rtmp::TunnelFraming;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool request : {false, true}) {
        QByteArrayView rest(input);
        while (!rest.isEmpty()) {
            auto s = request ? TunnelFraming::parseRequest(rest, 1 << 16) : TunnelFraming::parseResponse(rest, 1 << 16);
            if (s.result != TunnelFraming::Result::Message)
                break;
            // Zero bytes used would repeat the same message forever, and more than remain would
            // put sliced() below out of range.
            if (s.used <= 0 || s.used > rest.size() || s.message.body.size() > (1 << 16))
                __builtin_trap();
            if (request)
                (void)TunnelFraming::parsePath(s.message.path);
            rest = rest.sliced(s.used);
        }
    }
    return 0;
}
