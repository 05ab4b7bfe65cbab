/*
 * Fans one publisher's messages out to a stream's players and keeps the latest metadata and codec
 * headers for those who join later. relay stores such a message before passing it on, and
 * primePlayer replays what is stored. Publisher and players are held through QPointer, so a client
 * deleted elsewhere reads as null and is skipped when sending.
 */
#include "LiveStream.h"

#include "ServerClient.h"

namespace mediaserver {

namespace {
// AVC (codec 7) or AAC (sound format 10) header packets: packet type byte 0.
bool isVideoHeader(const rtmp::Message &m)
{
    // The size test comes first so that payload[1] exists. Bytes 0x17 0x00 pass (low nibble 7),
    // while 0x17 0x01, a coded frame, does not.
    return m.type == rtmp::msg::Video && m.payload.size() >= 2 && (quint8(m.payload[0]) & 0x0F) == 7
        && m.payload[1] == 0;
}
bool isAudioHeader(const rtmp::Message &m)
{
    // Here the format is the high nibble: 0xAF >> 4 is 10.
    return m.type == rtmp::msg::Audio && m.payload.size() >= 2 && (quint8(m.payload[0]) >> 4) == 10
        && m.payload[1] == 0;
}
} // namespace

void LiveStream::setPublisher(ServerClient *client, quint32 streamId)
{
    m_publisher = client;
    m_publisherStream = streamId;
    // Headers kept from an earlier publisher would not fit the new one's media. The players stay.
    m_metadata = {};
    m_videoHeader = {};
    m_audioHeader = {};
}

void LiveStream::clearPublisher()
{
    m_publisher = nullptr;
    m_publisherStream = 0;
}

void LiveStream::addPlayer(ServerClient *client, quint32 streamId)
{
    m_players.append({client, streamId});
}

void LiveStream::removePlayer(ServerClient *client, quint32 streamId)
{
    m_players.removeIf([&](const Player &p) { return p.client == client && p.streamId == streamId; });
}

void LiveStream::removeClient(ServerClient *client)
{
    m_players.removeIf([&](const Player &p) { return p.client.isNull() || p.client == client; });
    if (m_publisher == client)
        clearPublisher();
}

void LiveStream::relay(const rtmp::Message &m)
{
    if (m.type == rtmp::msg::DataAmf0 || m.type == rtmp::msg::DataAmf3)
        m_metadata = m;
    else if (isVideoHeader(m))
        m_videoHeader = m;
    else if (isAudioHeader(m))
        m_audioHeader = m;
    ++m_relayed;
    for (const Player &p : m_players)
        sendTo(p, m);
}

void LiveStream::primePlayer(ServerClient *client, quint32 streamId) const
{
    const Player p{client, streamId};
    for (const rtmp::Message *m : {&m_metadata, &m_videoHeader, &m_audioHeader})
        if (!m->payload.isEmpty())
            sendTo(p, *m);
}

void LiveStream::notifyPlayers(const QString &code, const QString &description) const
{
    for (const Player &p : m_players)
        if (p.client)
            p.client->sendStatus(p.streamId, code, QStringLiteral("status"), description);
}

void LiveStream::sendTo(const Player &p, rtmp::Message m) const
{
    if (p.client.isNull())
        return;
    // m is this call's own copy, so the stored message and the other players' messages keep their
    // stream id.
    m.streamId = p.streamId;
    p.client->sendMedia(m);
}

} // namespace mediaserver
