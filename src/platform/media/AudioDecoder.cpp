/*
 * Turns audio tags into mono 16-bit PCM through FFmpeg's decoders and resampler. decode() parses
 * the tag header, opens or reopens a decoder when the stream's format changes, sends the payload
 * as one packet and emits pcm() for each frame that comes back with samples. AAC differs: its
 * sequence header opens the decoder, and sound data before it is refused. Failures go through
 * fail(), which counts them, emits error() and returns false, so the next tag can be tried.
 */
#include "AudioDecoder.h"

#include "Ffmpeg.h"
#include "FlvMediaHeader.h"

extern "C" {
#include <libswresample/swresample.h>
}

namespace media {

// What belongs to one opened decoder: the codec, a reused packet and frame, and the resampler with
// the input layout it was built for. open() replaces it as a whole, so a resampler never outlives
// its codec.
struct AudioDecoder::Context {
    ff::CodecPtr codec;
    ff::PacketPtr packet = ff::makePacket();
    ff::FramePtr frame = ff::makeFrame();
    SwrContext *swr = nullptr;
    int swrRate = 0;
    int swrFormat = -1;
    int swrChannels = 0;
    ~Context() { swr_free(&swr); }
};

namespace {
AVCodecID codecFor(int format, int bits)
{
    switch (format) {
    case AudioTagHeader::PcmNative:
    case AudioTagHeader::PcmLittle: return bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    case AudioTagHeader::Adpcm: return AV_CODEC_ID_ADPCM_SWF;
    case AudioTagHeader::Mp3:
    case AudioTagHeader::Mp3_8k: return AV_CODEC_ID_MP3;
    case AudioTagHeader::Nelly16k:
    case AudioTagHeader::Nelly8k:
    case AudioTagHeader::Nelly: return AV_CODEC_ID_NELLYMOSER;
    case AudioTagHeader::G711A: return AV_CODEC_ID_PCM_ALAW;
    case AudioTagHeader::G711U: return AV_CODEC_ID_PCM_MULAW;
    case AudioTagHeader::Aac: return AV_CODEC_ID_AAC;
    case AudioTagHeader::Speex: return AV_CODEC_ID_SPEEX;
    default: return AV_CODEC_ID_NONE;
    }
}
} // namespace

AudioDecoder::AudioDecoder(QObject *parent) : QObject(parent) {}

AudioDecoder::~AudioDecoder() = default;

// Returns false so that callers can report and leave in one statement.
bool AudioDecoder::fail(const QString &message)
{
    ++m_errors;
    emit error(message);
    return false;
}

bool AudioDecoder::open(int format, int rate, int channels, int bits, const QByteArray &extradata)
{
    ff::quietLog();
    // The old decoder goes first, so a failed open leaves m_ctx null; for formats other than AAC,
    // the next tag then tries to open again.
    m_ctx.reset();
    m_format = format;
    m_rate = rate;
    m_channels = channels;
    const AVCodecID id = codecFor(format, bits);
    // The libspeex decoder is preferred where FFmpeg was built with it; otherwise the lookup by id
    // below picks one.
    const AVCodec *codec = id == AV_CODEC_ID_SPEEX ? avcodec_find_decoder_by_name("libspeex") : nullptr;
    if (!codec)
        codec = avcodec_find_decoder(id);
    if (!codec)
        return fail(QStringLiteral("audio: no decoder for sound format %1").arg(format));
    auto ctx = std::make_unique<Context>();
    AVCodecContext *c = avcodec_alloc_context3(codec);
    ctx->codec.reset(c);
    // MP3 frames say their own rate (an FLV header cannot say 48 kHz): the
    // decoder takes it from them, not from the tag header.
    const bool ownRate = format == AudioTagHeader::Mp3 || format == AudioTagHeader::Mp3_8k;
    c->sample_rate = ownRate ? 0 : rate;
    av_channel_layout_default(&c->ch_layout, channels);
    ff::setExtradata(c, extradata);
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0)
        return fail(QStringLiteral("audio: cannot open the %1 decoder: %2").arg(QString::fromUtf8(codec->name), ff::errorText(rc)));
    m_ctx = std::move(ctx);
    return true;
}

bool AudioDecoder::decode(const rtmp::FlvTag &tag)
{
    const AudioTagHeader h = parseAudioTag(QByteArrayView(tag.data));
    if (!h.ok())
        return fail(QStringLiteral("%1 (timestamp %2 ms)").arg(h.error).arg(tag.timestamp));
    const QByteArrayView payload = QByteArrayView(tag.data).sliced(h.payloadOffset);
    if (h.format == AudioTagHeader::Aac) {
        if (h.aacPacketType == 0) {
            // The payload is the codec's configuration and goes in as extradata; no sound comes
            // from this tag. A header that fails to open clears the flag, so later AAC data is
            // refused.
            m_haveAacConfig = open(h.format, 44100, 2, 16, payload.toByteArray());
            return m_haveAacConfig;
        }
        if (!m_haveAacConfig || m_format != h.format)
            return fail(QStringLiteral("audio: AAC data before its sequence header (timestamp %1 ms)").arg(tag.timestamp));
    } else if (!m_ctx || m_format != h.format || m_rate != h.sampleRate || m_channels != h.channels) {
        // Another format has replaced the AAC decoder, so a return to AAC needs a new sequence
        // header.
        m_haveAacConfig = false;
        if (!open(h.format, h.sampleRate, h.channels, h.bits, {}))
            return false;
    }
    if (payload.isEmpty())
        return fail(QStringLiteral("audio: tag at %1 ms has no sound data").arg(tag.timestamp));
    AVPacket *pkt = m_ctx->packet.get();
    if (av_new_packet(pkt, int(payload.size())) < 0)
        return fail(QStringLiteral("audio: out of memory for a %1-byte packet").arg(payload.size()));
    memcpy(pkt->data, payload.data(), size_t(payload.size()));
    // Times stay in the tag's milliseconds; later frames of the same packet may read them back
    // from pts.
    pkt->pts = tag.timestamp;
    int rc = avcodec_send_packet(m_ctx->codec.get(), pkt);
    av_packet_unref(pkt);
    if (rc < 0 && rc != AVERROR(EAGAIN))
        return fail(QStringLiteral("audio: %1 data at %2 ms does not decode: %3")
                        .arg(rtmp::FlvTag::codecName(rtmp::FlvTag::Audio, h.format)).arg(tag.timestamp).arg(ff::errorText(rc)));
    Context &c = *m_ctx;
    bool first = true;
    // One packet may give several frames or none, so the decoder is drained until it asks for more
    // input.
    for (;;) {
        rc = avcodec_receive_frame(c.codec.get(), c.frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            break;
        if (rc < 0)
            return fail(QStringLiteral("audio: decoding at %1 ms failed: %2").arg(tag.timestamp).arg(ff::errorText(rc)));
        AVFrame *f = c.frame.get();
        const int inChannels = f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1;
        // The resampler is fixed to one input rate, sample format and channel count, and is
        // rebuilt when a frame differs in any of them.
        if (!c.swr || c.swrRate != f->sample_rate || c.swrFormat != f->format || c.swrChannels != inChannels) {
            swr_free(&c.swr);
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            AVChannelLayout in;
            av_channel_layout_default(&in, inChannels);
            if (swr_alloc_set_opts2(&c.swr, &mono, AV_SAMPLE_FMT_S16, f->sample_rate, &in, AVSampleFormat(f->format),
                                    f->sample_rate, 0, nullptr) < 0
                || swr_init(c.swr) < 0) {
                av_frame_unref(f);
                return fail(QStringLiteral("audio: cannot convert %1 Hz x %2 to mono").arg(f->sample_rate).arg(inChannels));
            }
            c.swrRate = f->sample_rate;
            c.swrFormat = f->format;
            c.swrChannels = inChannels;
        }
        Pcm out;
        out.sampleRate = f->sample_rate;
        out.channels = 1;
        // The first frame takes the tag's own time; later ones use the decoder's pts, or the tag's
        // time if they have none.
        out.timestampMs = first ? qint64(tag.timestamp) : (f->pts != AV_NOPTS_VALUE ? f->pts : tag.timestamp);
        first = false;
        // The 64 spare bytes are the 32 extra samples that swr_convert is allowed below: 1024
        // samples give 2112 bytes, room for 1056.
        out.samples.resize(qsizetype(f->nb_samples) * 2 + 64);
        uint8_t *dst = reinterpret_cast<uint8_t *>(out.samples.data());
        const int n = swr_convert(c.swr, &dst, f->nb_samples + 32, const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
        av_frame_unref(f);
        if (n < 0)
            return fail(QStringLiteral("audio: conversion at %1 ms failed").arg(tag.timestamp));
        // Cut to the samples really written, two bytes each.
        out.samples.resize(qsizetype(n) * 2);
        if (n > 0)
            emit pcm(out);
    }
    return true;
}

} // namespace media
