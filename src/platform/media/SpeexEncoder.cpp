/*
 * Turns runs of PCM of any length into fixed Speex frames and emits each encoded packet as an
 * audio tag. Samples collect in a pending buffer until a frame is full; the encoder context is
 * opened lazily by the first run that needs it and dropped when the quality changes. The sample
 * and frame counters belong to the object and not to the context, so the tag clock carries on
 * across a reopened encoder.
 */
#include "SpeexEncoder.h"

#include "Ffmpeg.h"


extern "C" {
#include <libavutil/opt.h>
}

namespace media {

struct SpeexEncoder::Context {
    ff::CodecPtr codec;
    ff::FramePtr frame = ff::makeFrame();
    ff::PacketPtr packet = ff::makePacket();
};

SpeexEncoder::SpeexEncoder(QObject *parent) : EncoderSource(parent) {}

SpeexEncoder::~SpeexEncoder() = default;

void SpeexEncoder::setQuality(int quality)
{
    quality = std::clamp(quality, 0, 10);
    // The quality is read only when the encoder opens, so a change drops the context and the next
    // encode() opens a new one. Clamping comes first: asking for 15 while at 10 changes nothing.
    if (quality != m_quality)
        m_ctx.reset();
    m_quality = quality;
}

void SpeexEncoder::onListened(bool listened)
{
    // Drops the unfinished frame, so that old samples do not lead the sound of the next listener.
    if (!listened)
        m_pending.clear();
}

bool SpeexEncoder::open()
{
    ff::quietLog();
    const AVCodec *codec = avcodec_find_encoder_by_name("libspeex");
    if (!codec) {
        emit error(QStringLiteral("microphone: this FFmpeg has no libspeex encoder"));
        return false;
    }
    auto ctx = std::make_unique<Context>();
    AVCodecContext *c = avcodec_alloc_context3(codec);
    ctx->codec.reset(c);
    c->sample_rate = kRate;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c->ch_layout, 1);
    c->time_base = AVRational{1, kRate};
    AVDictionary *opts = nullptr;
    av_dict_set_int(&opts, "cbr_quality", m_quality, 0);
    av_dict_set_int(&opts, "vad", 0, 0);
    av_dict_set_int(&opts, "dtx", 0, 0);
    av_dict_set_int(&opts, "frames_per_packet", 1, 0);
    const int rc = avcodec_open2(c, codec, &opts);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&opts);
    if (rc < 0) {
        emit error(QStringLiteral("microphone: cannot open the Speex encoder: %1").arg(ff::errorText(rc)));
        return false;
    }
    ctx->frame->format = AV_SAMPLE_FMT_S16;
    ctx->frame->nb_samples = c->frame_size > 0 ? c->frame_size : kFrameSamples;
    av_channel_layout_default(&ctx->frame->ch_layout, 1);
    ctx->frame->sample_rate = kRate;
    if (av_frame_get_buffer(ctx->frame.get(), 0) < 0)
        return false;
    // Stored only when complete: after a failure m_ctx stays null and the next encode() tries to
    // open again.
    m_ctx = std::move(ctx);
    return true;
}

void SpeexEncoder::encode(const Pcm &pcm)
{
    if (!isListened())
        return;
    if (pcm.sampleRate != kRate || pcm.channels != 1) {
        emit error(QStringLiteral("microphone: Speex takes 16000 Hz mono, got %1 Hz x %2").arg(pcm.sampleRate).arg(pcm.channels));
        return;
    }
    if (!m_ctx && !open())
        return;
    m_pending.append(pcm.samples);
    Context &x = *m_ctx;
    const qsizetype frameBytes = qsizetype(x.frame->nb_samples) * 2;
    // With 320-sample frames, 500 pending samples give one frame and leave 180 for the next call.
    while (m_pending.size() >= frameBytes) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before it is overwritten.
        if (av_frame_make_writable(x.frame.get()) < 0)
            return;
        memcpy(x.frame->data[0], m_pending.constData(), size_t(frameBytes));
        m_pending.remove(0, frameBytes);
        x.frame->pts = m_samples;
        m_samples += x.frame->nb_samples;
        if (avcodec_send_frame(x.codec.get(), x.frame.get()) < 0)
            return;
        while (avcodec_receive_packet(x.codec.get(), x.packet.get()) == 0) {
            rtmp::FlvTag t;
            t.type = rtmp::FlvTag::Audio;
            // The stream clock counts whole frames from the first; the
            // encoder's own look-ahead does not shift it.
            t.timestamp = quint32(qint64(m_frames) * x.frame->nb_samples * 1000 / kRate);
            t.data.reserve(x.packet->size + 1);
            t.data.append(char(0xB2)); // Speex, 16-bit, mono
            t.data.append(reinterpret_cast<const char *>(x.packet->data), x.packet->size);
            av_packet_unref(x.packet.get());
            ++m_frames;
            emit tag(t);
        }
    }
}

} // namespace media
