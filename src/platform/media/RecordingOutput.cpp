/*
 * Stores written sound in memory per stream name and measures it afterwards. Each write extends
 * that stream's track with mono samples and compares the run's timestamp with the end of the
 * previous run, so runs must arrive in stream order for the gap figures to mean anything. The
 * measuring functions are static and take raw 16-bit samples, so they also work on a slice of a
 * track.
 */
#include "RecordingOutput.h"

#include <cmath>

namespace media {

void RecordingOutput::write(const QString &streamName, const Pcm &pcm, double volume)
{
    // The first write under a name creates its track; the rate and first timestamp are then kept
    // from that run, while the volume follows the latest one.
    Track &t = m_tracks[streamName];
    if (t.sampleRate == 0)
        t.sampleRate = pcm.sampleRate;
    t.volume = volume;
    if (t.firstTimestampMs < 0)
        t.firstTimestampMs = pcm.timestampMs;
    // Gaps in the stream's clock of more than one 20 ms frame and a half.
    if (t.nextTimestampMs >= 0 && pcm.timestampMs - t.nextTimestampMs > 30) {
        // For example, a 20 ms run at 100 ms sets the expected time to 120: a next run at 140 is
        // 20 late and passes, one at 160 is 40 late and counts as a gap.
        ++t.gaps;
        t.largestGapMs = std::max(t.largestGapMs, pcm.timestampMs - t.nextTimestampMs);
    }
    t.nextTimestampMs = pcm.timestampMs + pcm.durationMs();
    if (pcm.channels == 1) {
        t.samples.append(pcm.samples);
    } else {
        const qint16 *s = pcm.data();
        for (int i = 0; i < pcm.frames(); ++i) {
            int sum = 0;
            for (int c = 0; c < pcm.channels; ++c)
                sum += s[i * pcm.channels + c];
            // The channels are averaged in int, so the sum cannot overflow 16 bits; stereo 1000
            // and 2000 is stored as 1500.
            const qint16 m = qint16(sum / pcm.channels);
            t.samples.append(reinterpret_cast<const char *>(&m), 2);
        }
    }
}

const RecordingOutput::Track *RecordingOutput::track(const QString &streamName) const
{
    auto it = m_tracks.constFind(streamName);
    return it == m_tracks.constEnd() ? nullptr : &*it;
}

double RecordingOutput::level(const QByteArray &samples)
{
    const qint16 *s = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype n = samples.size() / 2;
    if (n == 0)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    // Dividing by 32768 puts full scale at 1; a sine of amplitude 0.5 gives about 0.35.
    return std::sqrt(sum / double(n)) / 32768.0;
}

double RecordingOutput::dominantFrequency(const QByteArray &samples, int rate)
{
    const qint16 *s = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype total = samples.size() / 2;
    if (total < 64 || rate <= 0)
        return 0;
    const qsizetype n = std::min<qsizetype>(total, rate);
    // Centres the window: 48000 samples at 16000 Hz leave n and from both at 16000, the middle
    // second.
    const qsizetype from = (total - n) / 2;
    double best = 0, bestPower = -1;
    for (double f = 50; f < rate / 2.0; f += 5) {
        // Goertzel at f.
        const double w = 2 * M_PI * f / rate;
        const double coeff = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double v = s[from + i] + coeff * s1 - s2;
            s2 = s1;
            s1 = v;
        }
        // The squared magnitude is enough to rank the frequencies, so no root is taken. On a tie
        // the lower frequency stays.
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

int RecordingOutput::silentRuns(const QByteArray &samples, int rate, int ms)
{
    const qint16 *s = reinterpret_cast<const qint16 *>(samples.constData());
    const qsizetype n = samples.size() / 2;
    const qsizetype limit = qsizetype(rate) * ms / 1000;
    // Skip the lead-in before the first sound.
    qsizetype i = 0;
    while (i < n && std::abs(s[i]) < 300)
        ++i;
    int runs = 0;
    qsizetype quiet = 0;
    for (; i < n; ++i) {
        if (std::abs(s[i]) < 300) {
            // Testing for equality counts a long run once, at the moment it reaches the limit: at
            // 16000 Hz and 20 ms that is its 320th quiet sample.
            if (++quiet == limit)
                ++runs;
        } else {
            quiet = 0;
        }
    }
    return runs;
}

} // namespace media
