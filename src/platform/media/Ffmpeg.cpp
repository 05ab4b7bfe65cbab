/*
 * Wraps the FFmpeg calls for error texts, log level, allocation and extradata, and converts
 * pictures between QImage and AVFrame. The Scaler methods share one cached context, which is
 * rebuilt when sizes or formats change, so a Scaler serves one steady stream best and must not be
 * used from two threads at once.
 */
#include "Ffmpeg.h"

namespace media::ff {

QString errorText(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

void quietLog()
{
    // A static initialiser runs once even when several threads call this. It only lowers the
    // level, so a quieter setting stays.
    static const bool once = [] {
        if (av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    Q_UNUSED(once);
}

FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}

void setExtradata(AVCodecContext *codec, const QByteArray &bytes)
{
    av_freep(&codec->extradata);
    codec->extradata_size = 0;
    if (bytes.isEmpty())
        return;
    // The codec context frees this memory itself, so it must come from FFmpeg's allocator. The
    // zeroed padding lets decoders read a little past the end.
    codec->extradata = static_cast<uint8_t *>(av_mallocz(size_t(bytes.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!codec->extradata)
        return;
    memcpy(codec->extradata, bytes.constData(), size_t(bytes.size()));
    codec->extradata_size = int(bytes.size());
}

PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

Scaler::~Scaler()
{
    sws_freeContext(m_ctx);
}

bool Scaler::scale(const uint8_t *const srcData[], const int srcStride[], AVPixelFormat srcFormat, int srcW, int srcH,
                   AVFrame *dst)
{
    if (srcW <= 0 || srcH <= 0 || dst->width <= 0 || dst->height <= 0)
        return false;
    if (!dst->data[0] && av_frame_get_buffer(dst, 0) < 0)
        return false;
    // Only reference-counted buffers, which others may share, are made writable. Memory lent by
    // the caller, as in CameraSource::convert(), has no buf[0] and must be written in place.
    if (dst->buf[0] && av_frame_make_writable(dst) < 0)
        return false;
    // This call may free the old context, so its result must replace m_ctx even when it is null.
    m_ctx = sws_getCachedContext(m_ctx, srcW, srcH, srcFormat, dst->width, dst->height, AVPixelFormat(dst->format),
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_ctx)
        return false;
    return sws_scale(m_ctx, srcData, srcStride, 0, srcH, dst->data, dst->linesize) > 0;
}

bool Scaler::scale(const AVFrame *src, AVFrame *dst)
{
    return scale(src->data, src->linesize, AVPixelFormat(src->format), src->width, src->height, dst);
}

QImage Scaler::toImage(const AVFrame *src, QSize size)
{
    if (!size.isValid())
        size = QSize(src->width, src->height);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    uint8_t *data[4] = {image.bits(), nullptr, nullptr, nullptr};
    int stride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    m_ctx = sws_getCachedContext(m_ctx, src->width, src->height, AVPixelFormat(src->format), size.width(),
                                 size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_ctx || sws_scale(m_ctx, src->data, src->linesize, 0, src->height, data, stride) <= 0)
        return {};
    return image;
}

bool Scaler::fromImage(const QImage &image, AVFrame *dst)
{
    // Both formats have the BGRA byte order in little-endian memory, so they go in without a copy;
    // others are converted first.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    const uint8_t *data[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {int(rgb.bytesPerLine()), 0, 0, 0};
    return scale(data, stride, AV_PIX_FMT_BGRA, rgb.width(), rgb.height(), dst);
}

} // namespace media::ff
