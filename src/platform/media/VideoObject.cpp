#include "VideoObject.h"

#include "Ffmpeg.h"
#include "FlvMediaHeader.h"
#include "PictureConverter.h"
#include "PictureSize.h"
#include "VideoDecoder.h"
#include "rtmp/Stream.h"

#include <QElapsedTimer>

#include <QVideoFrame>
#include <QVideoSink>

namespace media {

struct VideoObject::Last {
    ff::FramePtr frame = ff::makeFrame();
    ff::FramePtr yuv = ff::makeFrame();
    PictureConverter rgb;   // to RGB32 at the picture's size
    PictureConverter shown; // to RGB32 at the size it is drawn at
    ff::Scaler yuvScaler;  // to planar 4:2:0 for a sink
};

VideoObject::VideoObject(QObject *parent)
    : Video(parent), m_ownSink(std::make_unique<QVideoSink>()), m_sink(m_ownSink.get()), m_lastFrame(std::make_unique<Last>())
{
}

VideoObject::~VideoObject()
{
    attachCamera(nullptr);
}

QVideoSink *VideoObject::videoSink() const
{
    // Taken: from now on every picture goes to it, the last one at once.
    if (!m_sinkInUse) {
        m_sinkInUse = true;
        feedSink();
    }
    return m_sink;
}

void VideoObject::setVideoSink(QVideoSink *sink)
{
    m_sink = sink ? sink : m_ownSink.get();
    if (sink) {
        m_sinkInUse = true;
        feedSink();
    }
}

void VideoObject::attachStream(rtmp::Stream *stream)
{
    attachCamera(nullptr);
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_stream = stream;
    if (!stream)
        return;
    m_decoder.reset();
    m_pending.clear();
    m_pendingBytes = 0;
    m_connections.append(connect(stream, &rtmp::Stream::videoTag, this, &VideoObject::queueTag));
}

void VideoObject::queueTag(const rtmp::FlvTag &tag)
{
    const VideoTagHeader h = parseVideoTag(QByteArrayView(tag.data));
    const bool sequenceHeader = h.ok() && h.codec == VideoTagHeader::Avc && h.avcPacketType == VideoTagHeader::SequenceHeader;
    // Only a key frame whose header reads may stand for the pictures before it.
    const bool key = h.ok() && h.isKeyFrame() && !sequenceHeader
        && declaredPictureSize(h, QByteArrayView(tag.data).sliced(h.payloadOffset)).ok();
    if (key && !m_pending.empty()) {
        // Behind: a key frame makes every picture still waiting before it
        // useless; the sequence headers among them stay.
        std::deque<rtmp::FlvTag> kept;
        for (rtmp::FlvTag &t : m_pending) {
            const VideoTagHeader th = parseVideoTag(QByteArrayView(t.data));
            if (th.ok() && th.codec == VideoTagHeader::Avc && th.avcPacketType == VideoTagHeader::SequenceHeader)
                kept.push_back(std::move(t));
        }
        m_pending = std::move(kept);
        m_pendingBytes = 0;
        for (const rtmp::FlvTag &t : m_pending)
            m_pendingBytes += t.data.size();
        m_waitForKey = false;
    }
    if (m_waitForKey && !key && !sequenceHeader)
        return;
    if (m_pendingBytes + tag.data.size() > kPendingBytes || m_pending.size() >= kPendingTags) {
        // Far behind without a key frame to catch up on: drop what waits and
        // start again at the next key frame.
        m_pending.clear();
        m_pendingBytes = 0;
        m_waitForKey = !key;
        if (!key && !sequenceHeader)
            return;
    }
    m_pendingBytes += tag.data.size();
    m_pending.push_back(tag);
    if (!m_drainPosted) {
        m_drainPosted = true;
        // The next turn of the event loop, not a timer: other streams, the
        // transcript and the input get their turn in between.
        QMetaObject::invokeMethod(this, &VideoObject::drain, Qt::QueuedConnection);
    }
}

void VideoObject::drain()
{
    m_drainPosted = false;
    QElapsedTimer spent;
    spent.start();
    while (!m_pending.empty() && spent.elapsed() < kBudgetMs) {
        rtmp::FlvTag tag = std::move(m_pending.front());
        m_pending.pop_front();
        m_pendingBytes -= tag.data.size();
        decode(tag);
    }
    if (!m_pending.empty() && !m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, &VideoObject::drain, Qt::QueuedConnection);
    }
}

bool VideoObject::decode(const rtmp::FlvTag &tag)
{
    if (!m_decoder) {
        m_decoder = std::make_unique<VideoDecoder>();
        connect(m_decoder.get(), &VideoDecoder::picture, this, &VideoObject::showPicture);
        connect(m_decoder.get(), &VideoDecoder::error, this, &VideoObject::error);
    }
    return m_decoder->decode(tag);
}

void VideoObject::attachCamera(VideoInput *camera)
{
    if (m_camera == camera)
        return;
    if (m_camera) {
        disconnect(m_camera, nullptr, this, nullptr);
        m_camera->removeViewer();
    }
    m_camera = camera;
    if (!camera)
        return;
    if (m_stream)
        attachStream(nullptr);
    m_camera = camera;
    connect(camera, &VideoInput::frame, this, &VideoObject::showImage);
    camera->addViewer();
}

void VideoObject::showPicture(const AVFrame *frame, qint64 timestampMs)
{
    // The picture is kept by reference as the decoder gave it; RGB is made
    // only when it is painted or asked for, and a sink gets a copy (planar
    // 4:2:0, other layouts converted) only once someone has taken it.
    Last &l = *m_lastFrame;
    av_frame_unref(l.frame.get());
    if (av_frame_ref(l.frame.get(), frame) < 0)
        return;
    m_last = QImage();
    m_shown = QImage();
    m_size = QSize(frame->width, frame->height);
    m_lastTimestamp = timestampMs;
    ++m_frames;
    if (m_sinkInUse)
        feedSink();
    emit frameShown(m_size, timestampMs);
}

// The last decoded picture as planar 4:2:0 (for a sink), converted once
// when the decoder gave another layout; nullptr when there is none.
const AVFrame *VideoObject::planarPicture() const
{
    Last &l = *m_lastFrame;
    const AVFrame *frame = l.frame.get();
    if (!frame->data[0])
        return nullptr;
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P)
        return frame;
    if (l.yuv->width != frame->width || l.yuv->height != frame->height) {
        l.yuv = ff::makeFrame();
        l.yuv->format = AV_PIX_FMT_YUV420P;
        l.yuv->width = frame->width;
        l.yuv->height = frame->height;
    }
    if (!l.yuvScaler.scale(frame, l.yuv.get()))
        return nullptr;
    return l.yuv.get();
}

void VideoObject::showImage(const QImage &image, qint64 timestampMs)
{
    av_frame_unref(m_lastFrame->frame.get());
    m_last = image;
    m_shown = QImage();
    m_size = image.size();
    m_lastTimestamp = timestampMs;
    ++m_frames;
    if (m_sinkInUse)
        feedSink();
    emit frameShown(m_size, timestampMs);
}

void VideoObject::feedSink() const
{
    if (!m_sink)
        return;
    const AVFrame *yuv = planarPicture();
    if (yuv) {
        QVideoFrame vf(QVideoFrameFormat(m_size, QVideoFrameFormat::Format_YUV420P));
        if (vf.map(QVideoFrame::WriteOnly)) {
            for (int plane = 0; plane < 3; ++plane) {
                const int rows = plane == 0 ? yuv->height : (yuv->height + 1) / 2;
                const int bytes = std::min(vf.bytesPerLine(plane), yuv->linesize[plane]);
                const int rowBytes = std::min(bytes, plane == 0 ? yuv->width : (yuv->width + 1) / 2);
                for (int y = 0; y < rows; ++y)
                    memcpy(vf.bits(plane) + qsizetype(y) * vf.bytesPerLine(plane),
                           yuv->data[plane] + qsizetype(y) * yuv->linesize[plane], size_t(rowBytes));
            }
            vf.unmap();
            vf.setStartTime(m_lastTimestamp * 1000);
            m_sink->setVideoFrame(vf);
        }
    } else if (!m_last.isNull()) {
        QVideoFrame vf(QVideoFrameFormat(m_last.size(), QVideoFrameFormat::Format_BGRX8888));
        if (vf.map(QVideoFrame::WriteOnly)) {
            const int rowBytes = std::min(int(vf.bytesPerLine(0)), int(m_last.bytesPerLine()));
            for (int y = 0; y < m_last.height(); ++y)
                memcpy(vf.bits(0) + qsizetype(y) * vf.bytesPerLine(0), m_last.constScanLine(y), size_t(rowBytes));
            vf.unmap();
            vf.setStartTime(m_lastTimestamp * 1000);
            m_sink->setVideoFrame(vf);
        }
    }
}

QImage VideoObject::lastImage() const
{
    if (m_last.isNull() && m_lastFrame->frame->data[0])
        m_last = m_lastFrame->rgb.convert(m_lastFrame->frame.get());
    return m_last;
}

QImage VideoObject::lastImage(QSize size) const
{
    if (!size.isValid() || size.isEmpty() || size == m_size)
        return lastImage();
    if (m_shown.isNull() || m_shown.size() != size) {
        // The buffer the last size was made in is reused when no painter
        // holds it any more.
        m_shown = QImage();
        if (m_lastFrame->frame->data[0])
            m_shown = m_lastFrame->shown.convert(m_lastFrame->frame.get(), size);
        else if (!m_last.isNull())
            m_shown = m_lastFrame->shown.sized(m_last, size);
    }
    return m_shown.isNull() ? lastImage() : m_shown;
}

bool VideoObject::paintInto(uchar *bits, qsizetype bytesPerLine, QSize size) const
{
    if (m_lastFrame->frame->data[0])
        return m_lastFrame->shown.convertInto(m_lastFrame->frame.get(), bits, bytesPerLine, size);
    return m_lastFrame->shown.sizedInto(m_last, bits, bytesPerLine, size);
}

} // namespace media
