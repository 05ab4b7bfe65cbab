/*
 * Feeds captured audio through a software gain into a Speex encoder, and lets the encoder's
 * listeners switch the capture on and off. Errors of both the source and the encoder leave through
 * the microphone's own error signal.
 */
#include "Microphone.h"

namespace media {

Microphone::Microphone(std::unique_ptr<AudioSource> source, const QString &name, QObject *parent)
    : AudioInput(parent), m_name(name), m_source(std::move(source)), m_encoder(new SpeexEncoder(this))
{
    connect(m_source.get(), &AudioSource::pcm, this, &Microphone::onPcm);
    connect(m_source.get(), &AudioSource::error, this, &Microphone::error);
    connect(m_encoder, &SpeexEncoder::error, this, &Microphone::error);
    connect(m_encoder, &SpeexEncoder::listenedChanged, this, [this](bool on) {
        if (on)
            m_source->start();
        else
            m_source->stop();
    });
}

Microphone::~Microphone() = default;

void Microphone::setGain(int gain)
{
    gain = std::clamp(gain, 0, 100);
    if (gain == m_gain)
        return;
    m_gain = gain;
    emit gainChanged(gain);
}

void Microphone::onPcm(const Pcm &pcm)
{
    // The gain is applied in place, so it works on a copy and the const block of the signal stays
    // as captured.
    Pcm p = pcm;
    AudioSource::applyGain(p, m_gain);
    m_encoder->encode(p);
}

} // namespace media
