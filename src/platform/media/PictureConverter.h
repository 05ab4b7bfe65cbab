#pragma once
// Turns a decoded picture into the RGB32 image a tile draws, at the size it
// is drawn at, so that drawing it is a plain copy.
//
// 4:2:0 pictures (what the stream codecs give) go through libyuv: shrunk as
// 4:2:0 first when drawn much smaller (fewer pixels to convert), else
// converted first and sized as RGB32. Other layouts are converted by swscale
// at their own size and then sized. Sizing samples the nearest pixel,
// as a painter draws a scaled image by default.
//
// The image's storage is reused from one picture to the next while no one
// else holds the image (the painter lets it go after each paint), so a shown
// picture costs no allocation.
#include "Ffmpeg.h"

#include <QImage>
#include <QSize>
#include <vector>

namespace media {

class PictureConverter {
public:
    // `frame` as RGB32 at `size` (its own size when invalid); a null image
    // when it cannot be converted.
    QImage convert(const AVFrame *frame, QSize size = {});
    // `frame` as RGB32 at `size` straight into memory (rows `bytesPerLine`
    // apart) that something else owns: a window's pixels. False when it
    // cannot be converted.
    bool convertInto(const AVFrame *frame, uchar *bits, qsizetype bytesPerLine, QSize size);
    // `image` at `size`: the image itself when it has that size or is not
    // RGB32, else a sized copy.
    QImage sized(const QImage &image, QSize size);
    // `image` (RGB32) at `size` into memory that something else owns.
    bool sizedInto(const QImage &image, uchar *bits, qsizetype bytesPerLine, QSize size);

    // The largest side a picture is converted to: a larger request gets the
    // picture at its own size (and the painter scales it).
    static constexpr int kMaxSide = 8192;
    // The planes are shrunk before converting when the picture has at least
    // kShrinkFirst / 4 times the pixels drawn (7/4: a quarter less a side).
    static constexpr int kShrinkFirst = 7;

private:
    bool toFull(const AVFrame *frame);
    static bool reuse(QImage &image, QSize size);
    ff::Scaler m_scaler;
    QImage m_image;                // what convert() and sized() give
    QImage m_full;                 // the picture at its own size, before sizing
    std::vector<uint8_t> m_planes; // the shrunk 4:2:0 planes
};

} // namespace media
