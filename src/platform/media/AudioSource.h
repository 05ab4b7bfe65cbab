#pragma once
// Where a microphone's sound comes from: the real device or a tone. PCM
// arrives on the event thread as 16 kHz mono 16-bit samples.
#include "Pcm.h"

#include <QObject>

namespace media {

class AudioSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Multiplies samples by gain/50 (0 silent, 50 as captured, 100 twice),
    // clipping at full scale.
    static void applyGain(Pcm &pcm, int gain);

signals:
    void pcm(const media::Pcm &pcm);
    void error(const QString &message);
};

} // namespace media
