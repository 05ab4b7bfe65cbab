#pragma once
// The video object of one stream as screens and the endpoint see it: the
// decoded pictures of a played stream, or a camera's pictures as the local
// preview, with the last picture and its size. A bad tag gives error() for
// this stream only. The media module makes them (MediaFactory::makeVideo).
#include <QImage>
#include <QObject>
#include <QSize>

namespace rtmp {
class Stream;
struct FlvTag;
} // namespace rtmp

namespace media {

class VideoInput;

class Video : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Video() override;

    // Decodes the stream's video tags (detaches the camera); nullptr detaches.
    virtual void attachStream(rtmp::Stream *stream) = 0;
    virtual rtmp::Stream *stream() const = 0;
    // Shows the camera's pictures (detaches the stream); nullptr detaches.
    virtual void attachCamera(VideoInput *camera) = 0;
    virtual VideoInput *camera() const = 0;
    // Decodes one video tag (what a received tag does); false when it was bad.
    virtual bool decode(const rtmp::FlvTag &tag) = 0;

    virtual quint64 framesShown() const = 0;
    virtual QSize frameSize() const = 0;
    // The last picture shown, as RGB32.
    virtual QImage lastImage() const = 0;
    // The last picture as RGB32 at `size` (the size it is drawn at), or at
    // its own size when it cannot be made at that one: the caller scales
    // what does not match.
    virtual QImage lastImage(QSize size) const
    {
        Q_UNUSED(size);
        return lastImage();
    }
    // Converts the last picture at `size` straight into RGB32 memory that
    // the caller owns (a window's pixels, rows `bytesPerLine` apart): what a
    // tile draws without a picture of its own. False when it cannot; the
    // caller then draws lastImage(size).
    virtual bool paintInto(uchar *bits, qsizetype bytesPerLine, QSize size) const
    {
        Q_UNUSED(bits);
        Q_UNUSED(bytesPerLine);
        Q_UNUSED(size);
        return false;
    }

signals:
    void frameShown(QSize size, qint64 timestampMs);
    void error(const QString &message);
};

} // namespace media
