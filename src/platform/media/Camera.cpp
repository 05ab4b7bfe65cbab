#include "Camera.h"

namespace media {

Camera::Camera(std::unique_ptr<FrameSource> source, const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_source(std::move(source)), m_encoder(new VideoEncoder(this))
{
    connect(m_source.get(), &FrameSource::frame, this, [this](const QImage &image, qint64 ts) {
        m_encoder->encode(image, ts);
        emit frame(image, ts);
    });
    connect(m_source.get(), &FrameSource::error, this, &Camera::error);
    connect(m_encoder, &VideoEncoder::error, this, &Camera::error);
    connect(m_encoder, &VideoEncoder::listenedChanged, this, &Camera::updateRunning);
}

Camera *Camera::make(const CameraDevice &device, QObject *parent)
{
    std::unique_ptr<FrameSource> source = CameraDevices::makeSource(device);
    if (!source)
        return nullptr;
    return new Camera(std::move(source), device.description, parent);
}

Camera::~Camera() = default;

void Camera::setMode(int width, int height, double fps)
{
    const CaptureMode mode = chooseCaptureMode(m_source->formats(), {width, height, fps});
    m_encoder->setFrameRate(mode.fps);
    if (!(mode == m_source->mode()))
        m_source->setMode(mode);
}

void Camera::addViewer()
{
    ++m_viewers;
    updateRunning();
}

void Camera::removeViewer()
{
    if (m_viewers > 0)
        --m_viewers;
    updateRunning();
}

void Camera::updateRunning()
{
    const bool want = m_viewers > 0 || m_encoder->isListened();
    if (want && !m_source->isRunning())
        m_source->start();
    else if (!want && m_source->isRunning())
        m_source->stop();
}

} // namespace media
