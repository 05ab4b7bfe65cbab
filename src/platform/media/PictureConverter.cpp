/*
 * Converts decoded frames to RGB32 and sizes them, choosing the order of the two steps by pixel
 * format and by how much smaller the result is. convert() and sized() write into images kept from
 * call to call, while convertInto() and sizedInto() write into the caller's memory. Frames that
 * need sizing after conversion pass through m_full, and those shrunk first pass through m_planes.
 * The kept buffers make one converter unfit for use by two threads at once.
 */
#include "PictureConverter.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

namespace media {

namespace {
bool planar420(const AVFrame *frame)
{
    return frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
}

bool fits(QSize size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= PictureConverter::kMaxSide
        && size.height() <= PictureConverter::kMaxSide;
}

// libyuv's BGRA-in-memory ("ARGB") is QImage's RGB32 on a little-endian machine.
bool i420ToRgb(const uint8_t *const data[3], const int stride[3], bool fullRange, uchar *bits, qsizetype bytesPerLine,
               QSize size)
{
    // The J420 form takes luma over the full 0 to 255, the I420 form takes the limited video
    // range; the wrong one would shift contrast and black level. libyuv returns 0 on success.
    const auto convert = fullRange ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    return convert(data[0], stride[0], data[1], stride[1], data[2], stride[2], bits, int(bytesPerLine), size.width(),
                   size.height())
        == 0;
}

bool scaleRgb(const QImage &from, uchar *bits, qsizetype bytesPerLine, QSize size)
{
    return libyuv::ARGBScale(from.constBits(), int(from.bytesPerLine()), from.width(), from.height(), bits,
                             int(bytesPerLine), size.width(), size.height(), libyuv::kFilterNone)
        == 0;
}
} // namespace

// Makes `image` an RGB32 image of `size` that no one else holds: the same
// storage when it already is one.
bool PictureConverter::reuse(QImage &image, QSize size)
{
    // An image handed out earlier and still held shares its storage, so it is not detached: a new
    // one is made and the holder's picture does not change. Being unshared also means that bits()
    // later gives the storage itself and makes no copy.
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(size, QImage::Format_RGB32);
    return !image.isNull();
}

// The picture at its own size into m_full.
bool PictureConverter::toFull(const AVFrame *frame)
{
    const QSize own(frame->width, frame->height);
    if (!reuse(m_full, own))
        return false;
    if (planar420(frame))
        return i420ToRgb(frame->data, frame->linesize, frame->format == AV_PIX_FMT_YUVJ420P, m_full.bits(),
                         m_full.bytesPerLine(), own);
    ff::FramePtr dst = ff::makeFrame();
    if (!dst)
        return false;
    dst->format = AV_PIX_FMT_BGRA;
    dst->width = own.width();
    dst->height = own.height();
    // The frame only borrows the pixels of m_full, so swscale writes straight into the image.
    dst->data[0] = m_full.bits();
    dst->linesize[0] = int(m_full.bytesPerLine());
    return m_scaler.scale(frame, dst.get());
}

bool PictureConverter::convertInto(const AVFrame *frame, uchar *bits, qsizetype bytesPerLine, QSize size)
{
    // Four bytes a pixel must fit in a row: a width of 320 needs a stride of 1280 or more. This
    // also turns away negative strides.
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0 || !bits || !fits(size)
        || bytesPerLine < qsizetype(size.width()) * 4)
        return false;
    const QSize own(frame->width, frame->height);
    const bool fullRange = frame->format == AV_PIX_FMT_YUVJ420P;
    if (planar420(frame) && size == own)
        return i420ToRgb(frame->data, frame->linesize, fullRange, bits, bytesPerLine, size);
    // Shrinking the planes first pays where the picture has many more
    // pixels than are drawn (from a quarter less a side, where libyuv has a
    // fast path, on); a little smaller, larger, or a layout libyuv does not
    // take: convert the picture's pixels, then size them.
    if (!planar420(frame) || qint64(size.width()) * size.height() * kShrinkFirst > qint64(own.width()) * own.height() * 4)
        return toFull(frame) && scaleRgb(m_full, bits, bytesPerLine, size);
    // 1280x720 drawn at 960x540 gets here, as 518400 * 7 = 3628800 is not above 921600 * 4 =
    // 3686400; at 1000x562 it would be converted first. The chroma sides round up, so that an odd
    // width of 961 gets 481 chroma samples and the last column has its colour.
    const int cw = (size.width() + 1) / 2, ch = (size.height() + 1) / 2;
    const size_t luma = size_t(size.width()) * size_t(size.height()), chroma = size_t(cw) * size_t(ch);
    // One buffer holds the three planes end to end: 320x180 takes 57600 + 2 * 14400 = 86400 bytes.
    // A smaller size later keeps the memory already held.
    m_planes.resize(luma + 2 * chroma);
    uint8_t *const planes[3] = {m_planes.data(), m_planes.data() + luma, m_planes.data() + luma + chroma};
    const int strides[3] = {size.width(), cw, cw};
    if (libyuv::I420Scale(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
                          frame->linesize[2], own.width(), own.height(), planes[0], strides[0], planes[1], strides[1],
                          planes[2], strides[2], size.width(), size.height(), libyuv::kFilterNone)
        != 0)
        return false;
    return i420ToRgb(planes, strides, fullRange, bits, bytesPerLine, size);
}

QImage PictureConverter::convert(const AVFrame *frame, QSize size)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return {};
    // An invalid, empty or too large request falls back to the picture's own size.
    if (!fits(size))
        size = QSize(frame->width, frame->height);
    // swscale already writes these at their own size into m_full, so that image is given out
    // directly and a second copy is spared.
    if (!planar420(frame) && size == QSize(frame->width, frame->height))
        return toFull(frame) ? m_full : QImage();
    if (!reuse(m_image, size) || !convertInto(frame, m_image.bits(), m_image.bytesPerLine(), size))
        return {};
    return m_image;
}

bool PictureConverter::sizedInto(const QImage &image, uchar *bits, qsizetype bytesPerLine, QSize size)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32 && bits && fits(size)
        && bytesPerLine >= qsizetype(size.width()) * 4 && scaleRgb(image, bits, bytesPerLine, size);
}

QImage PictureConverter::sized(const QImage &image, QSize size)
{
    if (image.isNull() || image.size() == size || image.format() != QImage::Format_RGB32 || !fits(size))
        return image;
    // Scaling m_image onto itself would overwrite or drop the pixels still to be read, so that
    // case returns the image as it came. A failure does the same: the caller gets the unsized
    // image, not a null one.
    if (&image == &m_image || !reuse(m_image, size) || !scaleRgb(image, m_image.bits(), m_image.bytesPerLine(), size))
        return image;
    return m_image;
}

} // namespace media
