/*
 * Generates a sine whose position, counted in samples, carries both the phase and the timestamps
 * from one run to the next. While running, a repeating timer compares that position with the clock
 * and sends the difference.
 */
#include "ToneSource.h"

#include <cmath>

namespace media {

namespace {
constexpr int kRate = 16000;
constexpr int kRunMs = 20;
} // namespace

ToneSource::ToneSource(double frequency, double amplitude, QObject *parent)
    : AudioSource(parent), m_frequency(frequency), m_amplitude(amplitude)
{
}

Pcm ToneSource::next(int samples)
{
    Pcm p;
    p.sampleRate = kRate;
    p.channels = 1;
    p.timestampMs = m_position * 1000 / kRate;
    p.samples.resize(qsizetype(samples) * 2);
    qint16 *s = reinterpret_cast<qint16 *>(p.samples.data());
    for (int i = 0; i < samples; ++i) {
        const double t = double(m_position + i) / kRate;
        s[i] = qint16(std::lround(m_amplitude * 32767 * std::sin(2 * M_PI * m_frequency * t)));
    }
    m_position += samples;
    return p;
}

void ToneSource::start()
{
    if (isRunning())
        return;
    // Backdated by the sound already made, so a restart goes on from the same position instead of
    // filling the pause: at position 8000 the start lies 500 ms back.
    m_startMs = clk::Clock::instance().nowMs() - m_position * 1000 / kRate;
    // Sends what the clock says is due, so a late timer never loses sound.
    m_timer = clk::Clock::instance().repeating(kRunMs, [this] {
        const qint64 due = (clk::Clock::instance().nowMs() - m_startMs) * kRate / 1000;
        // A tick 50 ms after the start sends 800 samples. One tick sends at most a second of
        // sound; what is left stays due for the next.
        if (due > m_position)
            emit pcm(next(int(std::min<qint64>(due - m_position, kRate))));
    }, this);
}

void ToneSource::stop()
{
    m_timer.stop();
}

} // namespace media
