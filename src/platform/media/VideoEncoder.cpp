/*
 * Turns camera pictures into Sorenson H.263 video tags, one encoder context per picture size and
 * setting. encode() opens the context lazily and sends each picture through the scaler and
 * libavcodec; packets leave as tag() signals. The quality and key interval setters just store
 * values and drop the context, so the next encode() reopens with them.
 */
#include "VideoEncoder.h"

#include "Ffmpeg.h"


extern "C" {
#include <libavutil/opt.h>
}

namespace media {

struct VideoEncoder::Context {
    ff::CodecPtr codec;
    ff::FramePtr frame = ff::makeFrame();
    ff::PacketPtr packet = ff::makePacket();
    ff::Scaler scaler;
    QSize size;
};

VideoEncoder::VideoEncoder(QObject *parent) : EncoderSource(parent) {}

VideoEncoder::~VideoEncoder() = default;

int VideoEncoder::quantiserFor(int quality)
{
    // The range 1 to 100 maps linearly onto 31 down to 2 in integer arithmetic: 1 gives 31, 50
    // gives 31 - 1421 / 99 = 17, and 100 gives 2.
    quality = std::clamp(quality, 1, 100);
    return 31 - (quality - 1) * 29 / 99;
}

void VideoEncoder::setQuality(int bandwidth, int quality)
{
    if (bandwidth == m_bandwidth && quality == m_quality)
        return;
    m_bandwidth = std::max(0, bandwidth);
    m_quality = std::clamp(quality, 0, 100);
    // An open codec keeps the rate settings it was opened with, so it is dropped here and open()
    // reads the new ones.
    m_ctx.reset();
}

void VideoEncoder::setKeyFrameInterval(int frames)
{
    m_keyInterval = std::max(1, frames);
    m_ctx.reset();
}

void VideoEncoder::setFrameRate(double fps)
{
    // Read only in open(), so a context already running keeps its rate until it is next reopened.
    m_fps = fps > 0 ? fps : 15;
}

void VideoEncoder::onListened(bool listened)
{
    // A new listener has no earlier picture to build on, so the next one must stand alone.
    if (listened)
        m_forceKey = true;
}

bool VideoEncoder::open(QSize size)
{
    ff::quietLog();
    m_ctx.reset();
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
    if (!codec) {
        emit error(QStringLiteral("camera: this FFmpeg has no Sorenson (flv) encoder"));
        return false;
    }
    // Built in a local and moved to m_ctx only once everything has succeeded; after a failure
    // m_ctx stays empty and the next picture tries again.
    auto ctx = std::make_unique<Context>();
    AVCodecContext *c = avcodec_alloc_context3(codec);
    ctx->codec.reset(c);
    // 4:2:0 chroma is halved in both directions, so odd sizes are rounded down: 321x241 is encoded
    // as 320x240.
    c->width = size.width() & ~1;
    c->height = size.height() & ~1;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // Milliseconds, so encode() can use its timestamps as pts unchanged.
    c->time_base = AVRational{1, 1000};
    c->framerate = av_d2q(m_fps, 1000);
    c->gop_size = m_keyInterval;
    c->max_b_frames = 0;
    c->thread_count = 1;
    if (m_bandwidth > 0) {
        // The limit is in bytes and libavcodec counts bits: 16384 becomes 131072.
        c->bit_rate = qint64(m_bandwidth) * 8;
        c->bit_rate_tolerance = int(std::min<qint64>(c->bit_rate, INT_MAX));
    } else if (m_quality > 0) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * quantiserFor(m_quality);
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * quantiserFor(50);
    }
    // Key frames come on the interval only, never on a scene change.
    av_opt_set_int(c->priv_data, "sc_threshold", 1000000000, 0);
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) {
        emit error(QStringLiteral("camera: cannot open the Sorenson encoder at %1x%2: %3")
                       .arg(c->width).arg(c->height).arg(ff::errorText(rc)));
        return false;
    }
    ctx->frame->format = AV_PIX_FMT_YUV420P;
    ctx->frame->width = c->width;
    ctx->frame->height = c->height;
    if (av_frame_get_buffer(ctx->frame.get(), 0) < 0)
        return false;
    // The image's own size, not the rounded one; encode() compares against it, and an odd-sized
    // camera would otherwise reopen the encoder for each picture.
    ctx->size = size;
    m_ctx = std::move(ctx);
    m_forceKey = true;
    return true;
}

void VideoEncoder::encode(const QImage &image, qint64 timestampMs)
{
    if (!isListened() || image.width() < 2 || image.height() < 2)
        return;
    if (!m_ctx || m_ctx->size != image.size()) {
        if (!open(image.size()))
            return;
    }
    Context &x = *m_ctx;
    // The codec may still hold a reference to the previous picture's buffer, so the frame is made
    // writable before the scaler draws into it.
    if (av_frame_make_writable(x.frame.get()) < 0 || !x.scaler.fromImage(image, x.frame.get()))
        return;
    // The count restarts at the key frame itself: with an interval of 15, pictures 0, 15 and 30
    // are key frames.
    if (m_forceKey || m_sinceKey >= m_keyInterval) {
        x.frame->pict_type = AV_PICTURE_TYPE_I;
        m_sinceKey = 0;
        m_forceKey = false;
    } else {
        x.frame->pict_type = AV_PICTURE_TYPE_NONE;
    }
    ++m_sinceKey;
    x.frame->pts = timestampMs;
    // At a fixed quantiser libavcodec takes each picture's own quality (and
    // codes at quantiser 2 when it is 0): the context's alone is not enough.
    x.frame->quality = (x.codec->flags & AV_CODEC_FLAG_QSCALE) ? x.codec->global_quality : 0;
    int rc = avcodec_send_frame(x.codec.get(), x.frame.get());
    if (rc < 0) {
        emit error(QStringLiteral("camera: encoding the picture at %1 ms failed: %2").arg(timestampMs).arg(ff::errorText(rc)));
        return;
    }
    while ((rc = avcodec_receive_packet(x.codec.get(), x.packet.get())) == 0) {
        rtmp::FlvTag t;
        t.type = rtmp::FlvTag::Video;
        t.timestamp = quint32(x.packet->pts);
        const bool key = x.packet->flags & AV_PKT_FLAG_KEY;
        t.data.reserve(x.packet->size + 1);
        // The FLV video tag's first byte: frame type in the high four bits, codec 2 (Sorenson
        // H.263) in the low four. A key frame gives 0x12, another picture 0x22.
        t.data.append(char(((key ? 1 : 2) << 4) | 2));
        t.data.append(reinterpret_cast<const char *>(x.packet->data), x.packet->size);
        av_packet_unref(x.packet.get());
        ++m_frames;
        emit tag(t);
    }
}

} // namespace media
