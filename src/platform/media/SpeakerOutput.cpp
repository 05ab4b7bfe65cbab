/*
 * Plays each stream through its own audio sink, opened by the first write under that name and
 * reopened when the sample rate changes. The device is chosen once, at construction. Trouble with
 * the device or the format is signalled once per object, through a flag that both cases share, and
 * the affected sound is dropped.
 */
#include "SpeakerOutput.h"

#include <QAudioSink>
#include <QMediaDevices>

namespace media {

SpeakerOutput::SpeakerOutput(const QAudioDevice &device, QObject *parent) : AudioOutput(parent), m_device(device)
{
    if (m_device.isNull())
        m_device = QMediaDevices::defaultAudioOutput();
    if (m_device.isNull())
        m_message = QStringLiteral("speaker: this machine has no audio output device; incoming sound is not played");
}

SpeakerOutput::~SpeakerOutput()
{
    for (auto &s : m_sinks)
        if (s->sink)
            s->sink->stop();
}

void SpeakerOutput::write(const QString &streamName, const Pcm &pcm, double volume)
{
    if (m_device.isNull()) {
        if (!m_told) {
            m_told = true;
            emit unavailable(m_message);
        }
        return;
    }
    std::shared_ptr<Sink> &s = m_sinks[streamName];
    if (!s || s->rate != pcm.sampleRate) {
        if (s && s->sink)
            s->sink->stop();
        s = std::make_shared<Sink>();
        QAudioFormat format;
        format.setSampleRate(pcm.sampleRate);
        format.setChannelCount(pcm.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        // The rate is recorded before the format check, so a refused rate leaves an entry without
        // a sink and later writes at that rate stop at the test below instead of asking the device
        // again.
        s->rate = pcm.sampleRate;
        if (!m_device.isFormatSupported(format)) {
            if (!m_told) {
                m_told = true;
                m_message = QStringLiteral("speaker %1: cannot play %2 Hz 16-bit sound").arg(m_device.description()).arg(pcm.sampleRate);
                emit unavailable(m_message);
            }
            return;
        }
        s->sink = std::make_unique<QAudioSink>(m_device, format);
        // In this mode the sink returns a device to push samples into; the sink owns it, so the
        // pointer is good only as long as the sink.
        s->io = s->sink->start();
    }
    if (!s->sink || !s->io)
        return;
    s->sink->setVolume(volume);
    s->io->write(pcm.samples);
}

void SpeakerOutput::closeStream(const QString &streamName)
{
    auto it = m_sinks.find(streamName);
    if (it == m_sinks.end())
        return;
    if ((*it)->sink)
        (*it)->sink->stop();
    m_sinks.erase(it);
}

} // namespace media
