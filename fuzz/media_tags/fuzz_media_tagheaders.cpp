// The tag-header reader over arbitrary bytes.
#include "media/FlvMediaHeader.h"

#include <cstddef>
#include <cstdint>

// Parses the same bytes as a video tag and as an audio tag, and traps when an accepted header puts
// its payload outside them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));
    const media::VideoTagHeader v = media::parseVideoTag(body);
    if (v.ok() && (v.payloadOffset < 1 || v.payloadOffset > body.size()))
        __builtin_trap();
    const media::AudioTagHeader a = media::parseAudioTag(body);
    if (a.ok() && (a.payloadOffset < 1 || a.payloadOffset > body.size()))
        __builtin_trap();
    // sliced(1) needs a byte to skip, so empty input must not reach it.
    if (size > 0) {
        (void)media::checkAvcConfig(body.sliced(1));
        (void)media::checkAacConfig(body.sliced(1));
    }
    return 0;
}
