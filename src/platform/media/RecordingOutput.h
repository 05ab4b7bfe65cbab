#pragma once
// An audio output that keeps what it is given, per stream, and reports its
// level, dominant frequency and gaps: the speaker of tests.
#include "AudioOutput.h"

#include <QHash>

namespace media {

class RecordingOutput : public AudioOutput {
    Q_OBJECT
public:
    using AudioOutput::AudioOutput;

    struct Track {
        int sampleRate = 0;
        QByteArray samples;         // mono s16
        qint64 firstTimestampMs = -1;
        qint64 nextTimestampMs = -1;
        int gaps = 0;               // jumps of the stream clock past the expected time
        qint64 largestGapMs = 0;
        double volume = 1;
    };

    void write(const QString &streamName, const Pcm &pcm, double volume) override;
    QStringList streams() const { return m_tracks.keys(); }
    const Track *track(const QString &streamName) const;
    void clear() { m_tracks.clear(); }

    // Root mean square of the samples, 0..1.
    static double level(const QByteArray &samples);
    // The frequency with the most energy between 50 Hz and rate/2 (DFT at
    // 5 Hz steps over at most a second of the middle of the samples).
    static double dominantFrequency(const QByteArray &samples, int sampleRate);
    // How many samples of a track are, past its start, within runs of
    // silence longer than `ms` (0 when none).
    static int silentRuns(const QByteArray &samples, int sampleRate, int ms);

private:
    QHash<QString, Track> m_tracks;
};

} // namespace media
