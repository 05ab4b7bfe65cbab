#pragma once
// The camera that the endpoint attaches to its published stream and shows
// as the local preview: a frame source, the capture mode chosen by
// chooseCaptureMode, and a Sorenson encoder. The source runs while the
// encoder has a stream or a preview looks at it.
#include "CameraDevices.h"
#include "VideoEncoder.h"

#include <memory>

namespace media {

class Camera : public QObject {
    Q_OBJECT
public:
    Camera(std::unique_ptr<FrameSource> source, const QString &name, QObject *parent = nullptr);
    // A camera of the list; nullptr when it cannot be made.
    static Camera *make(const CameraDevice &device, QObject *parent = nullptr);
    ~Camera() override;

    QString name() const { return m_name; }
    FrameSource *source() const { return m_source.get(); }
    VideoEncoder *encoder() const { return m_encoder; }

    // Capture W x H at fps; where the source lacks that mode, the rate is
    // kept and the nearest size taken.
    void setMode(int width, int height, double fps);
    CaptureMode mode() const { return m_source->mode(); }
    void setQuality(int bandwidthBytesPerSecond, int quality) { m_encoder->setQuality(bandwidthBytesPerSecond, quality); }
    void setKeyFrameInterval(int frames) { m_encoder->setKeyFrameInterval(frames); }

    // A preview holds the camera running while it shows it.
    void addViewer();
    void removeViewer();

signals:
    void frame(const QImage &image, qint64 timestampMs);
    void error(const QString &message);

private:
    void updateRunning();
    QString m_name;
    std::unique_ptr<FrameSource> m_source;
    VideoEncoder *m_encoder;
    int m_viewers = 0;
};

} // namespace media
