#pragma once
// Decodes the audio tags of one stream (Speex, Nellymoser, AAC after its
// sequence header, MP3, G.711 A-law and mu-law, PCM, ADPCM) into mono
// 16-bit PCM at the codec's own rate. A bad tag gives error() and is
// skipped.
#include "Pcm.h"
#include "rtmp/FlvTag.h"

#include <QObject>
#include <memory>

namespace media {

class AudioDecoder : public QObject {
    Q_OBJECT
public:
    explicit AudioDecoder(QObject *parent = nullptr);
    ~AudioDecoder() override;

    bool decode(const rtmp::FlvTag &tag);
    int format() const { return m_format; }
    quint64 errors() const { return m_errors; }

signals:
    void pcm(const media::Pcm &pcm);
    void error(const QString &message);

private:
    struct Context;
    bool fail(const QString &message);
    bool open(int format, int rate, int channels, int bits, const QByteArray &extradata);
    std::unique_ptr<Context> m_ctx;
    int m_format = -1;
    int m_rate = 0;
    int m_channels = 0;
    bool m_haveAacConfig = false;
    quint64 m_errors = 0;
};

} // namespace media
