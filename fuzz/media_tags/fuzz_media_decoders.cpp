// Arbitrary bytes as a run of tags for one stream's decoders: each tag is a
// type byte (even: audio, odd: video), a length byte and that many bytes.
#include "media/AudioDecoder.h"
#include "media/VideoDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    media::VideoDecoder video;
    media::AudioDecoder audio;
    size_t at = 0;
    quint32 ts = 0;
    while (at + 2 <= size) {
        const bool isVideo = data[at] & 1;
        const size_t len = std::min<size_t>(data[at + 1] * 4u, size - at - 2);
        rtmp::FlvTag tag;
        tag.type = isVideo ? rtmp::FlvTag::Video : rtmp::FlvTag::Audio;
        tag.timestamp = ts += 20;
        tag.data = QByteArray(reinterpret_cast<const char *>(data + at + 2), qsizetype(len));
        if (isVideo)
            video.decode(tag);
        else
            audio.decode(tag);
        at += 2 + len;
    }
    return 0;
}
