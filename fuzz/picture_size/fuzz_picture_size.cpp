// The declared picture size of every video codec over arbitrary bytes: the
// first byte is the tag's header byte (codec and frame type), the rest the
// tag's body. The reader never reads past the bytes, a size it gives has no
// negative side, and the limit refuses every size past it.
#include "media/FlvMediaHeader.h"
#include "media/PictureSize.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView body(reinterpret_cast<const char *>(data), qsizetype(size));
    const media::VideoTagHeader h = media::parseVideoTag(body);
    if (h.ok()) {
        const media::DeclaredSize d = media::declaredPictureSize(h, body.sliced(h.payloadOffset));
        if (d.ok() && d.size.isValid()) {
            if (d.size.width() < 0 || d.size.height() < 0)
                __builtin_trap();
            const bool past = d.size.width() > media::VideoPictureLimit::kMaxSide
                || d.size.height() > media::VideoPictureLimit::kMaxSide
                || qint64(d.size.width()) * d.size.height() > media::VideoPictureLimit::pixels();
            if (past && media::VideoPictureLimit::refusal(d.size).isEmpty())
                __builtin_trap();
        }
    }
    (void)media::avcSpsSize(body);
    return 0;
}
