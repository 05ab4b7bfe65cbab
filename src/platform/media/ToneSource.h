#pragma once
// A sine tone in 20 ms runs, paced by the clock: the microphone of tests.
#include "AudioSource.h"
#include "clock/Clock.h"

namespace media {

class ToneSource : public AudioSource {
    Q_OBJECT
public:
    explicit ToneSource(double frequency = 440, double amplitude = 0.5, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isRunning() const override { return m_timer.isActive(); }
    double frequency() const { return m_frequency; }
    // The next run of samples (also what the timer sends).
    Pcm next(int samples);

private:
    double m_frequency;
    double m_amplitude;
    qint64 m_position = 0;
    qint64 m_startMs = 0;
    clk::Timer m_timer;
};

} // namespace media
