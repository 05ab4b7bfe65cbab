#pragma once
// Recorded streams played on demand from a folder of files, on one
// application (the "vod" application of a media server): "mp3:folder/song"
// plays folder/song.mp3 (its frames as FLV audio tags), any other name an
// FLV file ("clip", "flv:clip" and "clip.flv" all name clip.flv). A name with
// a ".." segment or an absolute path names nothing. Each player gets the
// file's tags paced by their timestamps on the app clock, `leadMs` ahead of
// its play position (what the client buffers), with pause, seek (from the
// key frame at or before the time asked) and the end of the file
// ("NetStream.Play.Complete", then "NetStream.Play.Stop"). The call
// "getStreamLength" (one argument, the stream name) answers the length in
// seconds; a test may set another answer for a name.
#include "ServerApplication.h"
#include "clock/Clock.h"
#include "rtmp/FlvTag.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

namespace mediaserver {

class OnDemandStreams : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 20;

    OnDemandStreams(ServerApplication &app, const QString &folder, QObject *parent = nullptr);
    ~OnDemandStreams() override;

    void setLeadMs(int ms) { m_leadMs = ms; }
    // The answer to "getStreamLength" for `name` (any value: a test sends
    // what a faulty server would).
    void setLengthAnswer(const QString &name, const amf::Value &answer) { m_lengthAnswers.insert(name, answer); }
    // The file that a stream name plays; empty when it names none.
    QString fileOf(const QString &name) const;
    // Length in seconds of the named stream; negative when it cannot be read.
    double lengthOf(const QString &name);

    // Called by the client's streams. play answers false for a name that
    // names no file here (the caller then plays a live stream).
    bool play(ServerClient &client, quint32 streamId, const QString &name, double startSec);
    void pause(ServerClient &client, quint32 streamId, bool paused);
    void seek(ServerClient &client, quint32 streamId, double seconds);
    void stop(ServerClient &client, quint32 streamId);
    bool playing(const ServerClient &client, quint32 streamId) const;

    // Tags sent to all players so far.
    qint64 sent() const { return m_sent; }
    QStringList log() const { return m_log; }

private:
    struct Media {
        QList<rtmp::FlvTag> tags;
        double lengthSec = 0;
    };
    struct Player;
    const Media *media(const QString &name);
    void tick(Player &p);
    void sendUpTo(Player &p, qint64 ms);

    ServerApplication &m_app;
    QString m_folder;
    int m_leadMs = 1000;
    QHash<QString, std::shared_ptr<Media>> m_media;
    QHash<QString, amf::Value> m_lengthAnswers;
    std::vector<std::unique_ptr<Player>> m_players;
    qint64 m_sent = 0;
    QStringList m_log;
};

} // namespace mediaserver
