/*
 * Records from a Qt audio input and emits each block that arrives as Pcm, stamped by counting
 * samples and not by a clock. start() checks the device and the format before it opens anything,
 * and stop() can be called at any time, also by the destructor.
 */
#include "MicrophoneSource.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace media {

MicrophoneSource::MicrophoneSource(const QAudioDevice &device, QObject *parent) : AudioSource(parent), m_device(device)
{
}

MicrophoneSource::~MicrophoneSource()
{
    stop();
}

void MicrophoneSource::start()
{
    if (isRunning())
        return;
    QAudioDevice device = m_device.isNull() ? QMediaDevices::defaultAudioInput() : m_device;
    if (device.isNull()) {
        emit error(QStringLiteral("microphone: this machine has no audio input device"));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        emit error(QStringLiteral("microphone %1: cannot record 16000 Hz mono 16-bit").arg(device.description()));
        return;
    }
    m_source = std::make_unique<QAudioSource>(device, format);
    // A tenth of a second: 16000 samples of 2 bytes, divided by 10, is 3200 bytes.
    m_source->setBufferSize(16000 * 2 / 10);
    m_io = m_source->start();
    if (!m_io) {
        emit error(QStringLiteral("microphone %1: cannot start recording").arg(device.description()));
        m_source.reset();
        return;
    }
    connect(m_io, &QIODevice::readyRead, this, &MicrophoneSource::readAvailable);
}

void MicrophoneSource::stop()
{
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
    // The device belonged to the QAudioSource just destroyed, so the pointer must not outlive it.
    m_io = nullptr;
}

bool MicrophoneSource::isRunning() const
{
    return m_source && m_io;
}

void MicrophoneSource::readAvailable()
{
    if (!m_io)
        return;
    Pcm p;
    p.sampleRate = 16000;
    p.channels = 1;
    // The time of the block's first sample, so it is taken before the count grows: after 1600
    // samples the next block starts at 100 ms. stop() leaves the count alone, so a restart carries
    // on from there.
    p.timestampMs = m_samples * 1000 / 16000;
    p.samples = m_io->readAll();
    // Clears the lowest bit of the length, so that only whole 2-byte samples go on: 641 bytes
    // become 640.
    p.samples.truncate(p.samples.size() & ~qsizetype(1));
    if (p.samples.isEmpty())
        return;
    m_samples += p.frames();
    emit pcm(p);
}

} // namespace media
