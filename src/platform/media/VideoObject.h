#pragma once
// The video object of one stream, what a video tile shows: the stream's
// decoded pictures, or a camera's pictures as the local preview. Screens
// take videoSink() into a QVideoWidget (from then on each picture is copied
// into it, the last one at once), or read the last picture, converted to
// RGB32 only when asked (lastImage: what a tile paints, at the size it is
// drawn at). A decoded picture is kept by reference and converted for nothing
// else. A bad tag gives error() for this stream
// only.
//
// A played stream's tags wait in a short queue and are decoded a few
// milliseconds' worth per turn of the event loop, so one stream can never hold
// the event thread from other streams, the transcript or the input. A stream
// that falls behind skips to its newest key frame; the queue never grows past
// a few megabytes. decode() called directly decodes at once.
#include "Video.h"
#include "VideoInput.h"
#include "rtmp/Stream.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <deque>
#include <memory>

class QVideoSink;
struct AVFrame;

namespace media {

class VideoDecoder;

class VideoObject : public Video {
    Q_OBJECT
public:
    explicit VideoObject(QObject *parent = nullptr);
    ~VideoObject() override;

    void attachStream(rtmp::Stream *stream) override;
    void attachCamera(VideoInput *camera) override;
    rtmp::Stream *stream() const override { return m_stream; }
    bool decode(const rtmp::FlvTag &tag) override;
    VideoInput *camera() const override { return m_camera; }

    // The sink the pictures go to: the object's own unless one is set (not
    // owned; it must outlive its use here). Pictures are copied into a sink
    // only once it has been taken or set.
    QVideoSink *videoSink() const;
    void setVideoSink(QVideoSink *sink);

    quint64 framesShown() const override { return m_frames; }
    QSize frameSize() const override { return m_size; }
    // Converted to RGB32 when asked for, once per picture and size.
    QImage lastImage() const override;
    QImage lastImage(QSize size) const override;
    bool paintInto(uchar *bits, qsizetype bytesPerLine, QSize size) const override;
    VideoDecoder *decoder() const { return m_decoder.get(); }

    static constexpr int kBudgetMs = 8;
    static constexpr qsizetype kPendingBytes = 8 << 20;
    static constexpr size_t kPendingTags = 240;

private:
    void queueTag(const rtmp::FlvTag &tag);
    void drain();
    void showPicture(const AVFrame *frame, qint64 timestampMs);
    void showImage(const QImage &image, qint64 timestampMs);
    void feedSink() const;
    const AVFrame *planarPicture() const;
    std::unique_ptr<QVideoSink> m_ownSink;
    QPointer<QVideoSink> m_sink;
    QPointer<rtmp::Stream> m_stream;
    QPointer<VideoInput> m_camera;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<VideoDecoder> m_decoder;
    struct Last;
    std::unique_ptr<Last> m_lastFrame; // the decoder's last picture, kept by reference
    mutable QImage m_last;  // at the picture's own size
    mutable QImage m_shown; // at the size last asked for
    quint64 m_frames = 0;
    QSize m_size;
    qint64 m_lastTimestamp = 0;
    mutable bool m_sinkInUse = false;
    std::deque<rtmp::FlvTag> m_pending;
    qsizetype m_pendingBytes = 0;
    bool m_drainPosted = false;
    bool m_waitForKey = false;
};

} // namespace media
