#pragma once
// Encodes 16 kHz mono PCM to Speex wideband audio tags (libavcodec's
// "libspeex"): one 20 ms frame a tag, the set quality (6 by default), no
// voice detection and no discontinuous transmission, so audio never pauses.
// Encodes only while a stream listens to tag().
#include "Pcm.h"
#include "EncoderSource.h"

#include <memory>

namespace media {

class SpeexEncoder : public EncoderSource {
    Q_OBJECT
public:
    static constexpr int kRate = 16000;
    static constexpr int kFrameSamples = 320;

    explicit SpeexEncoder(QObject *parent = nullptr);
    ~SpeexEncoder() override;

    void setQuality(int quality);
    int quality() const { return m_quality; }
    // Takes 16 kHz mono samples; whole frames are encoded at once.
    void encode(const Pcm &pcm);
    quint64 framesEncoded() const { return m_frames; }

protected:
    void onListened(bool listened) override;

private:
    struct Context;
    bool open();
    std::unique_ptr<Context> m_ctx;
    int m_quality = 6;
    QByteArray m_pending;
    qint64 m_samples = 0; // samples encoded: the tags' clock
    quint64 m_frames = 0;
};

} // namespace media
