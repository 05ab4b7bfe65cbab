#pragma once
// A run of decoded or captured audio: signed 16-bit samples, interleaved.
#include <QByteArray>
#include <QString>

namespace media {

struct Pcm {
    int sampleRate = 16000;
    int channels = 1;
    qint64 timestampMs = 0; // stream time of the first sample
    QByteArray samples;     // qint16, native endian

    int frames() const { return channels > 0 ? int(samples.size() / (2 * channels)) : 0; }
    const qint16 *data() const { return reinterpret_cast<const qint16 *>(samples.constData()); }
    qint64 durationMs() const { return sampleRate > 0 ? qint64(frames()) * 1000 / sampleRate : 0; }
};

} // namespace media
