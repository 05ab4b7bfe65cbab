#pragma once
// Where decoded incoming audio goes: the speaker, or a recording that tests
// read. Each stream writes under its own name.
#include "Pcm.h"

#include <QObject>

namespace media {

class AudioOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioOutput() override;
    // `volume` 0..1 from the stream.
    virtual void write(const QString &streamName, const Pcm &pcm, double volume) = 0;
    // The stream ended: drop what is kept for it.
    virtual void closeStream(const QString &streamName) { Q_UNUSED(streamName); }
};

} // namespace media
