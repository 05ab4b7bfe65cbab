#include "VideoObject.h"

#include "Camera.h"
#include "Ffmpeg.h"
#include "VideoDecoder.h"
#include "rtmp/Stream.h"

#include <QVideoFrame>
#include <QVideoSink>

namespace media {

VideoObject::VideoObject(QObject *parent)
    : QObject(parent), m_ownSink(std::make_unique<QVideoSink>()), m_sink(m_ownSink.get())
{
}

VideoObject::~VideoObject()
{
    attachCamera(nullptr);
}

QVideoSink *VideoObject::videoSink() const
{
    return m_sink;
}

void VideoObject::setVideoSink(QVideoSink *sink)
{
    m_sink = sink ? sink : m_ownSink.get();
}

void VideoObject::attachStream(rtmp::Stream *stream)
{
    attachCamera(nullptr);
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_stream = stream;
    if (!stream)
        return;
    m_decoder.reset();
    m_connections.append(connect(stream, &rtmp::Stream::videoTag, this, &VideoObject::decode));
}

bool VideoObject::decode(const rtmp::FlvTag &tag)
{
    if (!m_decoder) {
        m_decoder = std::make_unique<VideoDecoder>();
        connect(m_decoder.get(), &VideoDecoder::picture, this, &VideoObject::showPicture);
        connect(m_decoder.get(), &VideoDecoder::error, this, &VideoObject::error);
    }
    return m_decoder->decode(tag);
}

void VideoObject::attachCamera(Camera *camera)
{
    if (m_camera == camera)
        return;
    if (m_camera) {
        disconnect(m_camera, nullptr, this, nullptr);
        m_camera->removeViewer();
    }
    m_camera = camera;
    if (!camera)
        return;
    if (m_stream)
        attachStream(nullptr);
    m_camera = camera;
    connect(camera, &Camera::frame, this, &VideoObject::showImage);
    camera->addViewer();
}

void VideoObject::showPicture(const AVFrame *frame, qint64 timestampMs)
{
    // The picture goes to the sink as an RGB32 frame; the conversion is the
    // only extra work beyond decoding.
    static thread_local ff::Scaler scaler;
    const QImage image = scaler.toImage(frame);
    if (image.isNull()) {
        emit error(QStringLiteral("video: cannot convert a %1x%2 picture").arg(frame->width).arg(frame->height));
        return;
    }
    showImage(image, timestampMs);
}

void VideoObject::showImage(const QImage &image, qint64 timestampMs)
{
    m_last = image;
    m_size = image.size();
    ++m_frames;
    if (m_sink) {
        QVideoFrame vf(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRX8888));
        if (vf.map(QVideoFrame::WriteOnly)) {
            const int rowBytes = std::min(int(vf.bytesPerLine(0)), int(image.bytesPerLine()));
            for (int y = 0; y < image.height(); ++y)
                memcpy(vf.bits(0) + qsizetype(y) * vf.bytesPerLine(0), image.constScanLine(y), size_t(rowBytes));
            vf.unmap();
            vf.setStartTime(timestampMs * 1000);
            m_sink->setVideoFrame(vf);
        }
    }
    emit frameShown(m_size, timestampMs);
}

QImage VideoObject::lastImage() const
{
    return m_last;
}

} // namespace media
