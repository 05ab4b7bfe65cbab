#pragma once
// The speaker: one QAudioSink per stream at the stream's rate, its volume
// from the stream. A QAudioSink is never opened without an output device:
// such a machine gets one clear message (unavailable()) and silence.
#include "AudioOutput.h"

#include <QAudioDevice>
#include <QHash>
#include <memory>

class QAudioSink;
class QIODevice;

namespace media {

class SpeakerOutput : public AudioOutput {
    Q_OBJECT
public:
    // The default output device when `device` is null.
    explicit SpeakerOutput(const QAudioDevice &device = {}, QObject *parent = nullptr);
    ~SpeakerOutput() override;

    void write(const QString &streamName, const Pcm &pcm, double volume) override;
    void closeStream(const QString &streamName) override;
    bool hasDevice() const { return !m_device.isNull(); }
    QString unavailableMessage() const { return m_message; }

signals:
    void unavailable(const QString &message);

private:
    struct Sink {
        std::unique_ptr<QAudioSink> sink;
        QIODevice *io = nullptr;
        int rate = 0;
    };
    QAudioDevice m_device;
    QString m_message;
    bool m_told = false;
    QHash<QString, std::shared_ptr<Sink>> m_sinks;
};

} // namespace media
