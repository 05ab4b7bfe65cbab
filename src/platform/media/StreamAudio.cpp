/*
 * Links one stream's audio tags to a decoder and the decoded sound to an output. The output and
 * the stream's volume are looked up for each decoded run, so a new output or volume applies from
 * the next run on. Both are held by QPointer: without an output the sound is dropped, and without
 * the stream the volume is 1.
 */
#include "StreamAudio.h"

#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "rtmp/Stream.h"

namespace media {

StreamAudio::StreamAudio(rtmp::Stream *stream, const QString &name, AudioOutput *output, QObject *parent)
    : QObject(parent), m_stream(stream), m_name(name), m_output(output), m_decoder(std::make_unique<AudioDecoder>())
{
    connect(m_decoder.get(), &AudioDecoder::error, this, &StreamAudio::error);
    connect(m_decoder.get(), &AudioDecoder::pcm, this, [this](const Pcm &pcm) {
        if (m_output)
            m_output->write(m_name, pcm, m_stream ? m_stream->volume() : 1.0);
    });
    connect(stream, &rtmp::Stream::audioTag, this, [this](const rtmp::FlvTag &tag) { m_decoder->decode(tag); });
}

StreamAudio::~StreamAudio()
{
    if (m_output)
        m_output->closeStream(m_name);
}

void StreamAudio::setOutput(AudioOutput *output)
{
    m_output = output;
}

} // namespace media
