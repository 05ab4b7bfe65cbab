// Feeds arbitrary bytes to the chunk decoder in pieces, the way a socket does;
// aggregate messages that come out are split into their tags.
#include "rtmp/Aggregate.h"
#include "rtmp/ChunkDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray all(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    rtmp::ChunkDecoder dec(1 << 20);
    QByteArray pending;
    for (qsizetype at = 0; at < all.size(); at += piece) {
        pending.append(all.mid(at, piece));
        while (true) {
            auto s = dec.decode(pending);
            if (s.result == rtmp::ChunkDecoder::Result::Error)
                return 0;
            if (s.used > pending.size())
                __builtin_trap();
            pending.remove(0, s.used);
            if (s.result == rtmp::ChunkDecoder::Result::NeedMore)
                break;
            if (s.message.payload.size() > (1 << 20))
                __builtin_trap();
            if (s.message.type == rtmp::msg::Aggregate)
                (void)rtmp::Aggregate::split(s.message.payload, s.message.timestamp);
        }
    }
    return 0;
}
