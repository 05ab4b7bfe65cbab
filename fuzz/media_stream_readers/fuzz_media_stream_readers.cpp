// The progressive readers from arbitrary bytes, fed in pieces whose sizes the
// input's first byte sets: FLV tags and MP3 frames either read or fail naming
// where; every tag they give is whole (no larger than the input), MP3 tags
// start with a frame header, and feeding after a failure is never needed.
#include "rtmp/FlvReader.h"
#include "rtmp/Mp3Tags.h"

#include <cstddef>
#include <cstdint>

namespace {
template <typename Reader>
void feed(Reader &r, QByteArrayView bytes, qsizetype piece, bool mp3)
{
    qsizetype total = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        auto tags = r.feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        if (!tags)
            return;
        for (const rtmp::FlvTag &t : *tags) {
            total += t.data.size();
            if (mp3 && (t.data.size() < 5 || quint8(t.data[1]) != 0xFF))
                __builtin_trap();
        }
    }
    if (total > bytes.size() + bytes.size() / 4 + 1) // MP3 tags add one header byte per frame of at least 4
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    rtmp::FlvReader flv(64 * 1024);
    feed(flv, bytes, piece, false);
    rtmp::Mp3Tags mp3;
    feed(mp3, bytes, piece, true);
    return 0;
}
