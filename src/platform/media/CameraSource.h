#pragma once
// The real camera: QCamera -> QMediaCaptureSession -> QVideoSink, each frame
// converted to RGB32 with libswscale at the chosen mode's size.
#include "FrameSource.h"

#include <QCameraDevice>
#include <QElapsedTimer>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;

namespace media {

namespace ff {
class Scaler;
}

class CameraSource : public FrameSource {
    Q_OBJECT
public:
    explicit CameraSource(const QCameraDevice &device, QObject *parent = nullptr);
    ~CameraSource() override;

    QList<CaptureMode> formats() const override;
    void setMode(const CaptureMode &mode) override;
    CaptureMode mode() const override { return m_mode; }
    void start() override;
    void stop() override;
    bool isRunning() const override;

    // An RGB32 image of a captured frame at `size` (its own when invalid).
    static QImage convert(const QVideoFrame &frame, QSize size, ff::Scaler &scaler);

private:
    void onFrame(const QVideoFrame &frame);
    QCameraDevice m_device;
    CaptureMode m_mode{320, 240, 15};
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<ff::Scaler> m_scaler;
    QElapsedTimer m_since;
    qint64 m_lastMs = -1000000;
};

} // namespace media
