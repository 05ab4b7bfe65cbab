/*
 * Drives a Qt camera and hands out its pictures as RGB32 images. The first start() builds the
 * camera, session and sink and connects them; later starts reuse them. Each frame then reaches
 * onFrame(), which drops those that come too early for the mode's rate, passes the others through
 * convert() and emits the result. One scaler is kept for the object's life, so its conversion
 * context is reused between frames.
 */
#include "CameraSource.h"

#include "Ffmpeg.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>

namespace media {

namespace {
AVPixelFormat avFormat(QVideoFrameFormat::PixelFormat f)
{
    switch (f) {
    case QVideoFrameFormat::Format_YUV420P: return AV_PIX_FMT_YUV420P;
    case QVideoFrameFormat::Format_YUV422P: return AV_PIX_FMT_YUV422P;
    case QVideoFrameFormat::Format_NV12: return AV_PIX_FMT_NV12;
    case QVideoFrameFormat::Format_NV21: return AV_PIX_FMT_NV21;
    case QVideoFrameFormat::Format_YUYV: return AV_PIX_FMT_YUYV422;
    case QVideoFrameFormat::Format_UYVY: return AV_PIX_FMT_UYVY422;
    case QVideoFrameFormat::Format_BGRA8888: return AV_PIX_FMT_BGRA;
    case QVideoFrameFormat::Format_BGRX8888: return AV_PIX_FMT_BGR0;
    case QVideoFrameFormat::Format_RGBA8888: return AV_PIX_FMT_RGBA;
    case QVideoFrameFormat::Format_RGBX8888: return AV_PIX_FMT_RGB0;
    case QVideoFrameFormat::Format_ARGB8888: return AV_PIX_FMT_ARGB;
    case QVideoFrameFormat::Format_XRGB8888: return AV_PIX_FMT_0RGB;
    case QVideoFrameFormat::Format_Y8: return AV_PIX_FMT_GRAY8;
    // AV_PIX_FMT_NONE is no failure: it sends convert() down the slower route through QImage.
    default: return AV_PIX_FMT_NONE;
    }
}
} // namespace

CameraSource::CameraSource(const QCameraDevice &device, QObject *parent)
    : FrameSource(parent), m_device(device), m_scaler(std::make_unique<ff::Scaler>())
{
}

CameraSource::~CameraSource() = default;

QList<CaptureMode> CameraSource::formats() const
{
    QList<CaptureMode> modes;
    for (const QCameraFormat &f : m_device.videoFormats())
        modes.append({f.resolution().width(), f.resolution().height(), f.maxFrameRate()});
    return modes;
}

void CameraSource::setMode(const CaptureMode &mode)
{
    m_mode = mode;
    // Before the first start() there is no camera, so the mode is only stored; start() applies it
    // once the camera exists.
    if (!m_camera)
        return;
    // Takes the first format of exactly this size that reaches the rate. Without one the camera
    // keeps its current format, and convert() still scales to the mode's size.
    for (const QCameraFormat &f : m_device.videoFormats())
        if (f.resolution() == QSize(mode.width, mode.height) && f.maxFrameRate() >= mode.fps) {
            m_camera->setCameraFormat(f);
            return;
        }
}

void CameraSource::start()
{
    if (m_device.isNull()) {
        emit error(QStringLiteral("camera: no camera device"));
        return;
    }
    if (!m_camera) {
        m_camera = std::make_unique<QCamera>(m_device);
        m_session = std::make_unique<QMediaCaptureSession>();
        m_sink = std::make_unique<QVideoSink>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &CameraSource::onFrame);
        connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
            emit error(QStringLiteral("camera %1: %2").arg(m_device.description(), text));
        });
        setMode(m_mode);
    }
    m_since.start();
    m_camera->start();
}

void CameraSource::stop()
{
    if (m_camera)
        m_camera->stop();
}

bool CameraSource::isRunning() const
{
    return m_camera && m_camera->isActive();
}

void CameraSource::onFrame(const QVideoFrame &frame)
{
    // At 15 fps the gap must be at least 66 - 2 = 64 ms, so a 30 fps device, with a frame about
    // every 33 ms, gets every second one through. The 2 ms of slack keeps a slightly early frame
    // from being lost. A rate of 0 turns the limit off.
    const qint64 now = m_since.elapsed();
    // The device may run faster than the asked rate: keep the rate.
    if (m_mode.fps > 0 && now - m_lastMs < qint64(1000.0 / m_mode.fps) - 2)
        return;
    m_lastMs = now;
    const QImage image = convert(frame, QSize(m_mode.width, m_mode.height), *m_scaler);
    if (!image.isNull())
        emit this->frame(image, now);
}

QImage CameraSource::convert(const QVideoFrame &frame, QSize size, ff::Scaler &scaler)
{
    // map() is not const, so a copy of the handle is mapped; the pixels are not duplicated.
    QVideoFrame f(frame);
    if (!f.isValid() || !f.map(QVideoFrame::ReadOnly))
        return {};
    const AVPixelFormat fmt = avFormat(f.pixelFormat());
    QImage out;
    if (fmt == AV_PIX_FMT_NONE) {
        f.unmap();
        out = frame.toImage().convertToFormat(QImage::Format_RGB32);
        return size.isValid() ? out.scaled(size) : out;
    }
    const uint8_t *data[4] = {};
    int stride[4] = {};
    for (int i = 0; i < f.planeCount() && i < 4; ++i) {
        data[i] = f.bits(i);
        stride[i] = f.bytesPerLine(i);
    }
    if (!size.isValid())
        size = f.size();
    out = QImage(size, QImage::Format_RGB32);
    ff::FramePtr dst = ff::makeFrame();
    dst->format = AV_PIX_FMT_BGRA;
    dst->width = size.width();
    dst->height = size.height();
    // The frame borrows the image's own pixels and has no buffer of its own, so the scaler writes
    // straight into `out`.
    dst->data[0] = out.bits();
    dst->linesize[0] = int(out.bytesPerLine());
    const bool ok = scaler.scale(data, stride, fmt, f.width(), f.height(), dst.get());
    // The plane pointers in `data` lead into the mapped memory, so unmapping has to wait until the
    // scaling is done.
    f.unmap();
    return ok ? out : QImage();
}

} // namespace media
