#pragma once
// One published live stream of an application and the players of it. The
// publisher's audio, video and data messages go to every player in the
// player's own message stream; the metadata and the codec headers (AVC and
// AAC sequence headers) are kept so that a player that joins late can decode.
#include "rtmp/Message.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace mediaserver {

class ServerClient;

class LiveStream {
public:
    explicit LiveStream(const QString &name) : m_name(name) {}

    const QString &name() const { return m_name; }
    bool isPublished() const { return !m_publisher.isNull(); }
    ServerClient *publisher() const { return m_publisher.data(); }
    quint32 publisherStreamId() const { return m_publisherStream; }

    void setPublisher(ServerClient *client, quint32 streamId);
    void clearPublisher();
    void addPlayer(ServerClient *client, quint32 streamId);
    void removePlayer(ServerClient *client, quint32 streamId);
    void removeClient(ServerClient *client);
    int playerCount() const { return int(m_players.size()); }

    // A message from the publisher (audio, video, or a data message already
    // turned into the form players get).
    void relay(const rtmp::Message &m);
    // Sends what a new player needs before the next live message.
    void primePlayer(ServerClient *client, quint32 streamId) const;

    void notifyPlayers(const QString &code, const QString &description) const;

    quint64 relayedMessages() const { return m_relayed; }

private:
    struct Player {
        QPointer<ServerClient> client;
        quint32 streamId = 0;
    };
    void sendTo(const Player &p, rtmp::Message m) const;

    QString m_name;
    QPointer<ServerClient> m_publisher;
    quint32 m_publisherStream = 0;
    QList<Player> m_players;
    rtmp::Message m_metadata;   // empty payload when none
    rtmp::Message m_videoHeader;
    rtmp::Message m_audioHeader;
    quint64 m_relayed = 0;
};

} // namespace mediaserver
