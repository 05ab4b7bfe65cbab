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

// libyuv's BGRA-in-memory ("ARGB") is QImage's RGB32 on a little-endian machine.
bool i420ToRgb(const uint8_t *const data[3], const int stride[3], bool fullRange, QImage &into)
{
    const auto convert = fullRange ? libyuv::J420ToARGB : libyuv::I420ToARGB;
    return convert(data[0], stride[0], data[1], stride[1], data[2], stride[2], into.bits(), int(into.bytesPerLine()),
                   into.width(), into.height())
        == 0;
}

} // namespace

// Makes `image` an RGB32 image of `size` that no one else holds: the same
// storage when it already is one.
bool PictureConverter::reuse(QImage &image, QSize size)
{
    if (image.size() != size || image.format() != QImage::Format_RGB32 || !image.isDetached())
        image = QImage(size, QImage::Format_RGB32);
    return !image.isNull();
}

bool PictureConverter::toRgb(const AVFrame *frame, QImage &into)
{
    if (!reuse(into, QSize(frame->width, frame->height)))
        return false;
    if (planar420(frame))
        return i420ToRgb(frame->data, frame->linesize, frame->format == AV_PIX_FMT_YUVJ420P, into);
    uint8_t *data[4] = {into.bits(), nullptr, nullptr, nullptr};
    int stride[4] = {int(into.bytesPerLine()), 0, 0, 0};
    ff::FramePtr dst = ff::makeFrame();
    if (!dst)
        return false;
    dst->format = AV_PIX_FMT_BGRA;
    dst->width = into.width();
    dst->height = into.height();
    for (int i = 0; i < 4; ++i) {
        dst->data[i] = data[i];
        dst->linesize[i] = stride[i];
    }
    return m_scaler.scale(frame, dst.get());
}

QImage PictureConverter::convert(const AVFrame *frame, QSize size)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return {};
    const QSize own(frame->width, frame->height);
    if (!size.isValid() || size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        size = own;
    if (size == own || !planar420(frame)) {
        if (!toRgb(frame, size == own ? m_image : m_full))
            return {};
        return size == own ? m_image : sized(m_full, size);
    }
    if (qint64(size.width()) * size.height() >= qint64(own.width()) * own.height()) {
        // Drawn larger: convert the picture's pixels, then enlarge.
        if (!toRgb(frame, m_full))
            return {};
        return sized(m_full, size);
    }
    // Drawn smaller: shrink the planes, then convert only what is drawn.
    const int cw = (size.width() + 1) / 2, ch = (size.height() + 1) / 2;
    const size_t luma = size_t(size.width()) * size_t(size.height()), chroma = size_t(cw) * size_t(ch);
    m_planes.resize(luma + 2 * chroma);
    uint8_t *const planes[3] = {m_planes.data(), m_planes.data() + luma, m_planes.data() + luma + chroma};
    const int strides[3] = {size.width(), cw, cw};
    if (libyuv::I420Scale(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
                          frame->linesize[2], own.width(), own.height(), planes[0], strides[0], planes[1], strides[1],
                          planes[2], strides[2], size.width(), size.height(), libyuv::kFilterNone)
        != 0)
        return {};
    if (!reuse(m_image, size) || !i420ToRgb(planes, strides, frame->format == AV_PIX_FMT_YUVJ420P, m_image))
        return {};
    return m_image;
}

QImage PictureConverter::sized(const QImage &image, QSize size)
{
    if (image.isNull() || image.size() == size || image.format() != QImage::Format_RGB32 || size.isEmpty() || size.width() > kMaxSide
        || size.height() > kMaxSide)
        return image;
    if (&image == &m_image || !reuse(m_image, size))
        return image;
    if (libyuv::ARGBScale(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(), m_image.bits(),
                          int(m_image.bytesPerLine()), size.width(), size.height(), libyuv::kFilterNone)
        != 0)
        return image;
    return m_image;
}

} // namespace media
