#pragma once
// The video object of one stream, what a video tile shows: a QVideoSink fed
// with the stream's decoded pictures, or with a camera's pictures as the
// local preview. Screens take videoSink() into a QVideoWidget or read the
// last picture. A bad tag gives error() for this stream only.
#include "Camera.h"
#include "rtmp/Stream.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>

class QVideoSink;
struct AVFrame;

namespace media {

class VideoDecoder;

class VideoObject : public QObject {
    Q_OBJECT
public:
    explicit VideoObject(QObject *parent = nullptr);
    ~VideoObject() override;

    // Decodes the stream's video tags (detaches the camera); nullptr detaches.
    void attachStream(rtmp::Stream *stream);
    // Shows the camera's pictures (detaches the stream); nullptr detaches.
    void attachCamera(Camera *camera);
    rtmp::Stream *stream() const { return m_stream; }
    // Decodes one video tag of the attached stream (what a received tag
    // does); false when it was bad.
    bool decode(const rtmp::FlvTag &tag);
    Camera *camera() const { return m_camera; }

    // The sink the pictures go to: the object's own unless one is set (not
    // owned; it must outlive its use here).
    QVideoSink *videoSink() const;
    void setVideoSink(QVideoSink *sink);

    quint64 framesShown() const { return m_frames; }
    QSize frameSize() const { return m_size; }
    // The last picture shown, as RGB32 (converted when asked for).
    QImage lastImage() const;
    VideoDecoder *decoder() const { return m_decoder.get(); }

signals:
    void frameShown(QSize size, qint64 timestampMs);
    void error(const QString &message);

private:
    void showPicture(const AVFrame *frame, qint64 timestampMs);
    void showImage(const QImage &image, qint64 timestampMs);
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_sink;
    QPointer<rtmp::Stream> m_stream;
    QPointer<Camera> m_camera;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<VideoDecoder> m_decoder;
    struct Last;
    std::unique_ptr<Last> m_lastFrame; // the decoder's last picture, kept by reference
    mutable QImage m_last;
    quint64 m_frames = 0;
    QSize m_size;
};

} // namespace media
