#pragma once
// The camera that the endpoint attaches to its published stream and shows
// as the local preview: a frame source, the capture mode chosen by
// chooseCaptureMode, and a Sorenson encoder. The source runs while the
// encoder has a stream or a preview looks at it.
#include "CameraDevice.h"
#include "FrameSource.h"
#include "VideoEncoder.h"
#include "VideoInput.h"

#include <memory>

namespace media {

class Camera : public VideoInput {
    Q_OBJECT
public:
    Camera(std::unique_ptr<FrameSource> source, const QString &name, QObject *parent = nullptr);
    // A camera of the list; nullptr when it cannot be made.
    static Camera *make(const CameraDevice &device, QObject *parent = nullptr);
    // The frame source of a device of the list.
    static std::unique_ptr<FrameSource> makeSource(const CameraDevice &device);
    ~Camera() override;

    QString name() const override { return m_name; }
    FrameSource *source() const { return m_source.get(); }
    VideoEncoder *encoder() const { return m_encoder; }

    void setMode(int width, int height, double fps) override;
    CaptureMode mode() const override { return m_source->mode(); }
    void setQuality(int bandwidthBytesPerSecond, int quality) override
    {
        m_encoder->setQuality(bandwidthBytesPerSecond, quality);
    }
    void setKeyFrameInterval(int frames) override { m_encoder->setKeyFrameInterval(frames); }
    rtmp::TagSource *tagSource() const override { return m_encoder; }

    void addViewer() override;
    void removeViewer() override;

private:
    void updateRunning();
    QString m_name;
    std::unique_ptr<FrameSource> m_source;
    VideoEncoder *m_encoder;
    int m_viewers = 0;
};

} // namespace media
