#pragma once
// The microphone that the endpoint attaches to its published stream: an
// audio source with a software gain and a Speex encoder. The source runs
// only while a stream listens to the encoder. The codec, quality and silence
// level are the settings a meeting stream uses; only Speex is built.
#include "AudioSource.h"
#include "SpeexEncoder.h"

#include <memory>

namespace media {

class Microphone : public QObject {
    Q_OBJECT
    // The endpoint reads and sets the gain by name (the participant's "MicVolume").
    Q_PROPERTY(int gain READ gain WRITE setGain NOTIFY gainChanged)
public:
    Microphone(std::unique_ptr<AudioSource> source, const QString &name, QObject *parent = nullptr);
    ~Microphone() override;

    QString name() const { return m_name; }
    AudioSource *source() const { return m_source.get(); }
    SpeexEncoder *encoder() const { return m_encoder; }

    // 0 to 100; 50 passes the sound as captured.
    void setGain(int gain);
    int gain() const { return m_gain; }
    void setCodec(const QString &codec) { m_codec = codec; }
    QString codec() const { return m_codec; }
    void setEncodeQuality(int quality) { m_encoder->setQuality(quality); }
    int encodeQuality() const { return m_encoder->quality(); }
    // The level under which sound counts as silence; 0 sends everything.
    void setSilenceLevel(int level) { m_silenceLevel = level; }
    int silenceLevel() const { return m_silenceLevel; }

signals:
    void gainChanged(int gain);
    void error(const QString &message);

private:
    void onPcm(const Pcm &pcm);
    QString m_name;
    std::unique_ptr<AudioSource> m_source;
    SpeexEncoder *m_encoder;
    int m_gain = 50;
    QString m_codec = QStringLiteral("Speex");
    int m_silenceLevel = 0;
};

} // namespace media
