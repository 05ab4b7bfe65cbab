#pragma once
// The picture size a video tag declares, read from the codec's own header
// without decoding anything: the Sorenson H.263 picture header, the VP6 key
// frame's macroblock counts, the screen video block header and the H.264
// sequence parameter set of a sequence header. A peer's picture is checked
// against the limit before any decoder sees it, so a header that claims
// 16000x16000 costs nothing.
#include "FlvMediaHeader.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

namespace media {

struct DeclaredSize {
    QSize size;    // invalid when the payload declares none (inter frames, H.264 pictures)
    QString error; // a header too short or broken to read
    bool ok() const { return error.isEmpty(); }
};

// `payload` is the codec's payload (from the tag header's payloadOffset).
DeclaredSize declaredPictureSize(const VideoTagHeader &header, QByteArrayView payload);
// The width and height an H.264 sequence parameter set (a NAL unit, its
// header byte first) declares, cropping applied.
DeclaredSize avcSpsSize(QByteArrayView nal);

// The largest picture a peer's video may have, in pixels: the largest size a
// sending profile of the platform makes (1920x1080, in whole macroblocks)
// unless the setting "media/maxVideoPixels" says otherwise. A side may not
// pass 4096 whatever the count.
struct VideoPictureLimit {
    static constexpr qint64 kDefaultPixels = 1920 * 1088;
    static constexpr int kMaxSide = 4096;
    static qint64 pixels();
    static void setPixels(qint64 pixels); // <= 0 restores the default
    // Empty when `size` may be decoded, else the refusal's text.
    static QString refusal(QSize size);
};

} // namespace media
