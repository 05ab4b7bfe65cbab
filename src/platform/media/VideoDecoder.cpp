/*
 * Decodes FLV video tags one at a time into pictures. A tag passes its header check and the
 * declared-size check before it may open or reach a decoder; then its payload is sent as one
 * packet and the finished frames are emitted. The open context, its codec id, the H.264
 * configuration flag and the last refused size carry over between tags and decide whether a tag is
 * decoded, dropped or opens a new decoder. H.264 needs its sequence header first, while the other
 * codecs open on demand.
 */
#include "VideoDecoder.h"

#include "Ffmpeg.h"
#include "FlvMediaHeader.h"
#include "PictureSize.h"

#include <algorithm>

namespace media {

struct VideoDecoder::Context {
    ff::CodecPtr codec;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    // The packets' storage, used again for the next tag once the decoder has
    // let go of it: no allocation (and no heap consolidation) per picture.
    AVBufferRef *bytes = nullptr;
    ~Context() { av_buffer_unref(&bytes); }
};

namespace {
// The packet storage kept between tags holds at least this much.
constexpr size_t kPacketBytes = 64 << 10;

AVCodecID codecFor(int flvCodec)
{
    switch (flvCodec) {
    case VideoTagHeader::Sorenson: return AV_CODEC_ID_FLV1;
    case VideoTagHeader::ScreenVideo: return AV_CODEC_ID_FLASHSV;
    case VideoTagHeader::ScreenVideo2: return AV_CODEC_ID_FLASHSV2;
    case VideoTagHeader::Vp6: return AV_CODEC_ID_VP6F;
    case VideoTagHeader::Vp6Alpha: return AV_CODEC_ID_VP6A;
    case VideoTagHeader::Avc: return AV_CODEC_ID_H264;
    // An unknown id finds no decoder, so open() reports it by number.
    default: return AV_CODEC_ID_NONE;
    }
}
} // namespace

VideoDecoder::VideoDecoder(QObject *parent) : QObject(parent) {}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::fail(const QString &message)
{
    // Returns false so that a caller can count, report and leave in one statement.
    ++m_errors;
    emit error(message);
    return false;
}

bool VideoDecoder::open(int flvCodec, const QByteArray &extradata)
{
    ff::quietLog();
    // The old decoder goes first, so a failed open leaves none behind and a codec that opens on
    // demand tries again at its next tag.
    m_ctx.reset();
    m_codec = flvCodec;
    const AVCodec *codec = avcodec_find_decoder(codecFor(flvCodec));
    if (!codec)
        return fail(QStringLiteral("video: no decoder for codec id %1").arg(flvCodec));
    auto ctx = std::make_unique<Context>();
    ctx->codec.reset(avcodec_alloc_context3(codec));
    // The extradata has to be in place before avcodec_open2, where the decoder reads its
    // configuration.
    ff::setExtradata(ctx->codec.get(), extradata);
    ctx->codec->thread_count = 1;
    // The second guard behind the declared-size check: a size that changes
    // inside the codec's own stream (an H.264 set in a picture) is refused
    // before the decoder allocates for it.
    ctx->codec->max_pixels = VideoPictureLimit::pixels();
    const int rc = avcodec_open2(ctx->codec.get(), codec, nullptr);
    if (rc < 0)
        return fail(QStringLiteral("video: cannot open the %1 decoder: %2").arg(QString::fromUtf8(codec->name), ff::errorText(rc)));
    m_ctx = std::move(ctx);
    return true;
}

bool VideoDecoder::decode(const rtmp::FlvTag &tag)
{
    const VideoTagHeader h = parseVideoTag(QByteArrayView(tag.data));
    if (!h.ok())
        return fail(QStringLiteral("%1 (timestamp %2 ms)").arg(h.error).arg(tag.timestamp));
    if (h.isCommand())
        return true;
    // A view into the tag's own bytes, not a copy; the copy is made below, into the packet
    // storage.
    QByteArrayView payload = QByteArrayView(tag.data).sliced(h.payloadOffset);
    const DeclaredSize declared = declaredPictureSize(h, payload);
    if (!declared.ok())
        return fail(QStringLiteral("video: %1 (timestamp %2 ms)").arg(declared.error).arg(tag.timestamp));
    if (declared.size.isValid()) {
        const QString refusal = VideoPictureLimit::refusal(declared.size);
        if (!refusal.isEmpty()) {
            // One error for a run of refused pictures; the stream waits for a
            // picture it may show.
            ++m_errors;
            // The decoder is dropped with the refused picture, so H.264 has to wait for a new
            // sequence header, while other codecs reopen at the next accepted size.
            if (h.codec == VideoTagHeader::Avc)
                m_haveAvcConfig = false;
            m_ctx.reset();
            // A repeat of the same refused size is counted but not signalled again; a different
            // refused size is.
            if (m_refused == declared.size)
                return false;
            m_refused = declared.size;
            emit error(QStringLiteral("%1 (timestamp %2 ms)").arg(refusal).arg(tag.timestamp));
            return false;
        }
        // An accepted size ends the refusal. Until then, tags that declare no size land in the
        // branch below.
        m_refused = QSize();
    } else if (m_refused.isValid()) {
        ++m_errors; // a picture that follows a refused one, dropped with it
        return false;
    }
    if (h.codec == VideoTagHeader::Avc) {
        if (h.avcPacketType == VideoTagHeader::SequenceHeader) {
            // Each sequence header opens a fresh decoder with the payload as its extradata, even
            // if the configuration is unchanged.
            m_haveAvcConfig = open(h.codec, payload.toByteArray());
            return m_haveAvcConfig;
        }
        if (h.avcPacketType == VideoTagHeader::EndOfSequence)
            return true;
        if (!m_haveAvcConfig || m_codec != h.codec)
            return fail(QStringLiteral("video: H.264 picture before its sequence header (timestamp %1 ms)").arg(tag.timestamp));
    } else if (!m_ctx || m_codec != h.codec
               || ((h.codec == VideoTagHeader::Vp6 || h.codec == VideoTagHeader::Vp6Alpha) && h.vp6Adjustment != m_vp6Adjustment)) {
        // The VP6 adjustment byte reaches the decoder as one byte of extradata, read at opening,
        // which is why a changed value needs a new decoder.
        QByteArray extra;
        if (h.vp6Adjustment >= 0)
            extra = QByteArray(1, char(h.vp6Adjustment));
        m_vp6Adjustment = h.vp6Adjustment;
        m_haveAvcConfig = false;
        if (!open(h.codec, extra))
            return false;
    }
    if (!m_ctx)
        return fail(QStringLiteral("video: no decoder open"));
    if (payload.isEmpty())
        return fail(QStringLiteral("video: tag at %1 ms has no picture data").arg(tag.timestamp));
    AVPacket *pkt = m_ctx->packet.get();
    const size_t needed = size_t(payload.size()) + AV_INPUT_BUFFER_PADDING_SIZE;
    AVBufferRef *&bytes = m_ctx->bytes;
    // Writable means that ours is the only reference left. If the decoder still holds the last
    // packet, it keeps that buffer and a new one is allocated here.
    if (!bytes || !av_buffer_is_writable(bytes) || size_t(bytes->size) < needed) {
        av_buffer_unref(&bytes);
        // A 10,000-byte picture still gets 65,536 bytes, so later, larger ones can fit without
        // another allocation.
        bytes = av_buffer_alloc(std::max<size_t>(needed, kPacketBytes));
    }
    // The packet takes a second reference, which av_packet_unref gives back; the first stays with
    // the context for reuse.
    if (!bytes || !(pkt->buf = av_buffer_ref(bytes)))
        return fail(QStringLiteral("video: out of memory for a %1-byte packet").arg(payload.size()));
    pkt->data = bytes->data;
    pkt->size = int(payload.size());
    memcpy(pkt->data, payload.data(), size_t(payload.size()));
    // FFmpeg's readers may run past the end of the data and need zeros there; reused storage would
    // otherwise hold bytes of an earlier picture.
    memset(pkt->data + payload.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // Decoding time plus the composition offset: a tag at 1000 ms with an offset of 80 is shown at
    // 1080.
    pkt->pts = tag.timestamp + h.compositionTimeMs;
    pkt->dts = tag.timestamp;
    // The unref after sending also resets the flags, so the key mark does not carry over to the
    // next packet.
    if (h.isKeyFrame())
        pkt->flags |= AV_PKT_FLAG_KEY;
    int rc = avcodec_send_packet(m_ctx->codec.get(), pkt);
    av_packet_unref(pkt);
    if (rc < 0 && rc != AVERROR(EAGAIN))
        return fail(QStringLiteral("video: %1 picture at %2 ms does not decode: %3")
                        .arg(rtmp::FlvTag::codecName(rtmp::FlvTag::Video, h.codec)).arg(tag.timestamp).arg(ff::errorText(rc)));
    // Drains the decoder so that it can take the next packet. One tag may give no picture or
    // several, and none still counts as success.
    for (;;) {
        rc = avcodec_receive_frame(m_ctx->codec.get(), m_ctx->frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            break;
        if (rc < 0)
            return fail(QStringLiteral("video: decoding at %1 ms failed: %2").arg(tag.timestamp).arg(ff::errorText(rc)));
        ++m_pictures;
        const qint64 ts = m_ctx->frame->pts != AV_NOPTS_VALUE ? m_ctx->frame->pts : tag.timestamp;
        // The frame is only lent for the length of the signal: it is released on the next line, so
        // a receiver that wants the picture later needs its own reference or copy.
        emit picture(m_ctx->frame.get(), ts);
        av_frame_unref(m_ctx->frame.get());
    }
    return true;
}

} // namespace media
