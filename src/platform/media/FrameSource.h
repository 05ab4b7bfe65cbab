#pragma once
// Where a camera's pictures come from: the real device, a test pattern or a
// local video file. Frames arrive on the event thread as RGB32 images.
#include "CaptureMode.h"

#include <QImage>
#include <QObject>

namespace media {

class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The modes the source offers; empty when it takes any size and rate.
    virtual QList<CaptureMode> formats() const { return {}; }
    // Asks for a mode (see chooseCaptureMode); applies while running too.
    virtual void setMode(const CaptureMode &mode) = 0;
    virtual CaptureMode mode() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    // `timestampMs` counts from the source's start.
    void frame(const QImage &image, qint64 timestampMs);
    void error(const QString &message);
};

} // namespace media
