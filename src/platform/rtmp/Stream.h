#pragma once
// A media stream on a connection (NetStream). The stream is created on the
// server when the connection is connected; operations made before that are
// carried out in order once it exists.
//
// Publishing: publish(name) live, with buffer time 0 by default; audio and
// video tag sources are attached and detached at any time (attach nullptr to
// detach), or tags written directly.
// Playing: play(name); audioTag/videoTag deliver the received tags; data
// messages ("onMetaData", ...) go to the client object by name and onMetaData
// is also raised as metaData(). receiveAudio/receiveVideo switch the media
// off and on at the server, setReceiveVideoFps limits received video frames.
#include "ClientObject.h"
#include "FlvTag.h"
#include "StatusEvent.h"
#include "TagSource.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace rtmp {

class Connection;
class StreamPrivate;

class Stream : public QObject {
    Q_OBJECT
public:
    enum class Mode { Idle, Publishing, Playing, Closed };
    Q_ENUM(Mode)

    explicit Stream(Connection *connection, QObject *parent = nullptr);
    ~Stream() override;

    Connection *connection() const;
    // The stream id that the server assigned; 0 until it did.
    quint32 streamId() const;
    Mode mode() const;
    QString name() const;

    // The receiver of data messages; not owned. onMetaData also reaches
    // metaData() whether or not a client object takes it.
    void setClient(ClientObject *client);
    ClientObject *client() const;

    // Milliseconds of buffer asked of the server (sent as a user control
    // event); 0 for a live publish.
    void setBufferTime(quint32 ms);
    quint32 bufferTime() const;

    // --- publishing
    void publish(const QString &name, const QString &type = QStringLiteral("live"));
    // The sources' tags go out on the stream's one clock (milliseconds since
    // publish): a source attached again (a microphone unmuted, a camera
    // restarted) resumes at the stream's time, so audio and video stay
    // together; writeTag sends a tag's own timestamp unchanged.
    void attachAudio(TagSource *source);
    void attachVideo(TagSource *source);
    TagSource *audioSource() const;
    TagSource *videoSource() const;
    // Sends one tag now (audio, video or script data); dropped unless publishing.
    void writeTag(const FlvTag &tag);
    // Sends a data message such as "@setDataFrame"/"onMetaData".
    void send(const QString &handler, const QList<amf::Value> &args = {});

    // --- playing
    // start: -2 live or recorded, -1 live only, >= 0 recorded from that second.
    void play(const QString &name, double start = -2, double length = -1, bool reset = true);
    void receiveAudio(bool on);
    void receiveVideo(bool on);
    bool receivingAudio() const;
    bool receivingVideo() const;
    // Frames of video per second let through; 0 means no limit. Frames over
    // the limit are dropped at the client (key frames are always kept).
    void setReceiveVideoFps(double fps);
    double receiveVideoFps() const;
    void pause();
    void resume();
    void togglePause();
    bool isPaused() const;
    void seek(double seconds);
    // The play position in seconds: the timestamp of the last tag received,
    // or where a seek asked for until the next tag comes.
    double time() const;
    // Volume for whoever renders the audio (0..1); the layer only keeps it.
    void setVolume(double volume);
    double volume() const;

    // Stops publishing or playing and deletes the stream on the server.
    void close();

signals:
    void status(const rtmp::StatusEvent &event);
    void asyncError(const QString &text);
    void audioTag(const rtmp::FlvTag &tag);
    void videoTag(const rtmp::FlvTag &tag);
    void metaData(const amf::Value &info);

private:
    friend class ConnectionPrivate;
    friend class StreamPrivate;
    std::unique_ptr<StreamPrivate> d;
};

} // namespace rtmp
