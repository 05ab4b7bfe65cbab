#pragma once
// A microphone as the endpoint sees it: the gain (the participant's
// "MicVolume", read and set by name), the codec settings of a meeting stream
// and the encoded tags a published stream attaches. The media module makes
// them (MicrophoneDevices::makeDefault).
#include <QObject>

namespace rtmp {
class TagSource;
}

namespace media {

class AudioInput : public QObject {
    Q_OBJECT
    Q_PROPERTY(int gain READ gain WRITE setGain NOTIFY gainChanged)
public:
    using QObject::QObject;
    ~AudioInput() override;

    virtual QString name() const = 0;
    // 0 to 100; 50 passes the sound as captured.
    virtual void setGain(int gain) = 0;
    virtual int gain() const = 0;
    virtual void setCodec(const QString &codec) = 0;
    virtual QString codec() const = 0;
    virtual void setEncodeQuality(int quality) = 0;
    virtual int encodeQuality() const = 0;
    // The level under which sound counts as silence; 0 sends everything.
    virtual void setSilenceLevel(int level) = 0;
    virtual int silenceLevel() const = 0;
    // The encoded sound a published stream attaches; the microphone runs
    // only while a stream listens to it.
    virtual rtmp::TagSource *tagSource() const = 0;

signals:
    void gainChanged(int gain);
    void error(const QString &message);
};

} // namespace media
