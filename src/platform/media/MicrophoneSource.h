#pragma once
// The real microphone: a QAudioSource at 16 kHz mono 16-bit. A machine
// without an input device gets error() with a clear message, not a crash.
#include "AudioSource.h"

#include <QAudioDevice>
#include <memory>

class QAudioSource;
class QIODevice;

namespace media {

class MicrophoneSource : public AudioSource {
    Q_OBJECT
public:
    // The default input device when `device` is null.
    explicit MicrophoneSource(const QAudioDevice &device = {}, QObject *parent = nullptr);
    ~MicrophoneSource() override;

    void start() override;
    void stop() override;
    bool isRunning() const override;

private:
    void readAvailable();
    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_io = nullptr;
    qint64 m_samples = 0;
};

} // namespace media
