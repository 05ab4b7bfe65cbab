#pragma once
// The audio of one played stream: its tags decoded and written to an audio
// output under the stream's name, at the stream's volume. A bad tag gives
// error() for this stream only.
#include <QObject>
#include <QPointer>
#include <memory>

namespace rtmp {
class Stream;
}

namespace media {

class AudioDecoder;
class AudioOutput;

class StreamAudio : public QObject {
    Q_OBJECT
public:
    StreamAudio(rtmp::Stream *stream, const QString &name, AudioOutput *output, QObject *parent = nullptr);
    ~StreamAudio() override;
    void setOutput(AudioOutput *output);
    AudioDecoder *decoder() const { return m_decoder.get(); }

signals:
    void error(const QString &message);

private:
    QPointer<rtmp::Stream> m_stream;
    QString m_name;
    QPointer<AudioOutput> m_output;
    std::unique_ptr<AudioDecoder> m_decoder;
};

} // namespace media
