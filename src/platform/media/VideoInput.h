#pragma once
// A camera as the endpoint sees it: the capture mode and encoder settings of
// a video profile, the encoded tags a published stream attaches, and its
// pictures for the local preview. The media module makes them
// (CameraDevices::make).
#include "CaptureMode.h"

#include <QImage>
#include <QObject>

namespace rtmp {
class TagSource;
}

namespace media {

class VideoInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoInput() override;

    virtual QString name() const = 0;
    // Capture W x H at fps; where the source lacks that mode, the rate is
    // kept and the nearest size taken.
    virtual void setMode(int width, int height, double fps) = 0;
    virtual CaptureMode mode() const = 0;
    virtual void setQuality(int bandwidthBytesPerSecond, int quality) = 0;
    virtual void setKeyFrameInterval(int frames) = 0;
    // The encoded video a published stream attaches; the camera runs while
    // a stream listens to it or a preview looks at it.
    virtual rtmp::TagSource *tagSource() const = 0;
    // A preview holds the camera running while it shows it.
    virtual void addViewer() = 0;
    virtual void removeViewer() = 0;

signals:
    void frame(const QImage &image, qint64 timestampMs);
    void error(const QString &message);
};

} // namespace media
