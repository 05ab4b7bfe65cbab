#pragma once
// The message streams of one server-side connection: createStream and
// deleteStream, publish (the stream becomes the application's live stream of
// that name), play (the player gets the live stream's messages), and the
// player's switches — receive audio/video, a frame limit, pause, seek.
#include "rtmp/Command.h"
#include "rtmp/Message.h"

#include <QHash>

namespace mediaserver {

class ServerClient;

class ClientStreams {
public:
    explicit ClientStreams(ServerClient &client) : m_client(client) {}

    // A stream command; false when `c` is not one.
    bool handle(const rtmp::Command &c, quint32 streamId);
    // Audio, video or data from the client on a stream it publishes.
    void publisherMessage(const rtmp::Message &m);
    // A relayed message for a stream the client plays, subject to its switches.
    void sendMedia(const rtmp::Message &m);
    // Ends every publish and play (the connection is closing).
    void stopAll();

private:
    struct Slot {
        QString publishing;
        QString playing;
        bool audio = true;
        bool video = true;
        bool paused = false;
        double fps = -1;          // frame limit; negative: none
        quint32 lastVideo = 0;
        bool sentVideo = false;
        bool onDemand = false;    // played from OnDemandStreams
    };
    void play(quint32 streamId, const QString &name);
    void stop(quint32 streamId);

    ServerClient &m_client;
    QHash<quint32, Slot> m_streams;
    quint32 m_nextStream = 1;
};

} // namespace mediaserver
