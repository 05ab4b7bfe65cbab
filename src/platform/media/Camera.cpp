/*
 * Joins a frame source to a video encoder and runs the source while somebody needs its pictures.
 * Each frame goes to the encoder first and then out through frame(). Viewer changes and the
 * encoder's listenedChanged signal both lead to updateRunning(), the one place here that starts or
 * stops the source.
 */
#include "Camera.h"

#include "CameraSource.h"
#include "FileSource.h"
#include "PatternSource.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace media {

Camera::Camera(std::unique_ptr<FrameSource> source, const QString &name, QObject *parent)
    : VideoInput(parent), m_name(name), m_source(std::move(source)), m_encoder(new VideoEncoder(this))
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
    std::unique_ptr<FrameSource> source = makeSource(device);
    if (!source)
        return nullptr;
    return new Camera(std::move(source), device.description, parent);
}

std::unique_ptr<FrameSource> Camera::makeSource(const CameraDevice &device)
{
    switch (device.kind) {
    case CameraDevice::Pattern: return std::make_unique<PatternSource>();
    case CameraDevice::File: return std::make_unique<FileSource>(device.id);
    case CameraDevice::Device:
        for (const QCameraDevice &c : QMediaDevices::videoInputs())
            if (QString::fromUtf8(c.id()) == device.id)
                return std::make_unique<CameraSource>(c);
        // A device that is no longer listed still gets a source, built on a null QCameraDevice, so
        // this case does not return nullptr.
        return std::make_unique<CameraSource>(QCameraDevice());
    }
    return nullptr;
}

Camera::~Camera() = default;

void Camera::setMode(int width, int height, double fps)
{
    const CaptureMode mode = chooseCaptureMode(m_source->formats(), {width, height, fps});
    m_encoder->setFrameRate(mode.fps);
    // An unchanged mode is not set again on the source.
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
    // The count stops at zero, so a surplus removal cannot cancel a later addViewer().
    if (m_viewers > 0)
        --m_viewers;
    updateRunning();
}

// Acts only when the wanted and actual states differ, so it may be called after any change.
void Camera::updateRunning()
{
    const bool want = m_viewers > 0 || m_encoder->isListened();
    if (want && !m_source->isRunning())
        m_source->start();
    else if (!want && m_source->isRunning())
        m_source->stop();
}

} // namespace media
