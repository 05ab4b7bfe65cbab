#pragma once
// The microphone that the endpoint attaches to its published stream: an
// audio source with a software gain and a Speex encoder. The source runs
// only while a stream listens to the encoder. The codec, quality and silence
// level are the settings a meeting stream uses; only Speex is built.
#include "AudioInput.h"
#include "AudioSource.h"
#include "SpeexEncoder.h"

#include <memory>

namespace media {

class Microphone : public AudioInput {
    Q_OBJECT
public:
    Microphone(std::unique_ptr<AudioSource> source, const QString &name, QObject *parent = nullptr);
    ~Microphone() override;

    QString name() const override { return m_name; }
    AudioSource *source() const { return m_source.get(); }
    SpeexEncoder *encoder() const { return m_encoder; }

    void setGain(int gain) override;
    int gain() const override { return m_gain; }
    void setCodec(const QString &codec) override { m_codec = codec; }
    QString codec() const override { return m_codec; }
    void setEncodeQuality(int quality) override { m_encoder->setQuality(quality); }
    int encodeQuality() const override { return m_encoder->quality(); }
    void setSilenceLevel(int level) override { m_silenceLevel = level; }
    int silenceLevel() const override { return m_silenceLevel; }
    rtmp::TagSource *tagSource() const override { return m_encoder; }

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
