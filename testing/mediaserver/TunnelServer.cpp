/*
 * Carries byte streams over HTTP requests: readRequests() cuts complete requests out of a socket's
 * buffer, answer() opens or finds the session, and drain() hands back what the session's client
 * has written since the last request. Sessions are kept by id and not by socket, so a client may
 * change connections between requests. A session ends by a close request, by its idle timer, or by
 * the drain that follows a close from the server's side.
 */
#include "TunnelServer.h"

#include "MediaServer.h"
#include "ServerClient.h"
#include "TunnelLink.h"
#include "rtmp/TunnelFraming.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace mediaserver {

using rtmp::TunnelFraming;

namespace {
QByteArray notFound()
{
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: Keep-Alive\r\n\r\n";
}
} // namespace

TunnelServer::TunnelServer(MediaServer *server, QObject *parent)
    : QObject(parent), m_server(server), m_listener(new QTcpServer(this))
{
    connect(m_listener, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *s = m_listener->nextPendingConnection()) {
            m_buffers.insert(s, {});
            connect(s, &QTcpSocket::readyRead, this, [this, s] { readRequests(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    });
}

TunnelServer::~TunnelServer() = default;

bool TunnelServer::listen(const QHostAddress &address, quint16 port)
{
    return m_listener->listen(address, port);
}

quint16 TunnelServer::serverPort() const
{
    return m_listener->serverPort();
}

QString TunnelServer::errorString() const
{
    return m_listener->errorString();
}

void TunnelServer::readRequests(QTcpSocket *socket)
{
    // A read may bring half a request or several at once. Of 300 bytes with a first request of
    // 180, the other 120 go round the loop again, and an unfinished rest waits here for the next
    // read.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    while (!buffer.isEmpty()) {
        const TunnelFraming::Step step = TunnelFraming::parseRequest(buffer, kMaxBody);
        if (step.result == TunnelFraming::Result::NeedMore)
            return;
        if (step.result == TunnelFraming::Result::Error) {
            m_server->record().addEvent(0, QStringLiteral("tunnel: ") + step.error);
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            // The reference `buffer` ends with the entry, hence the return straight after.
            m_buffers.remove(socket);
            return;
        }
        buffer.remove(0, step.used);
        socket->write(answer(step.message.method, step.message.path, step.message.body));
    }
}

QByteArray TunnelServer::answer(const QString &method, const QString &path, const QByteArray &body)
{
    if (method != QLatin1String("POST"))
        return notFound();
    const auto parsed = TunnelFraming::parsePath(path);
    if (!parsed)
        return notFound();
    if (parsed->command == TunnelFraming::Command::Open) {
        // Ids run 107919, 115838 and so on. The counter only goes up, so the id of an ended
        // session is not given out again.
        const QString id = QString::number(m_nextSession++ * 7919 + 100000);
        Session &s = m_sessions[id];
        // Both functions look the session up by id each time, because it may have ended by then
        // and a hash entry can move when others are added. Bytes written after the end are
        // dropped.
        auto link = std::make_unique<TunnelLink>(
            [this, id](const QByteArray &bytes) {
                auto it = m_sessions.find(id);
                if (it != m_sessions.end())
                    it->outbox += bytes;
            },
            [this, id] {
                auto it = m_sessions.find(id);
                if (it != m_sessions.end())
                    it->closed = true;
            });
        // Taken before the move below, which leaves `link` empty.
        s.link = link.get();
        s.client = m_server->addClient(std::move(link));
        m_server->record().addEvent(s.client->id(), QStringLiteral("tunnel open ") + id);
        touch(id);
        return TunnelFraming::response(200, id.toLatin1() + '\n');
    }
    auto it = m_sessions.find(parsed->session);
    if (it == m_sessions.end())
        return notFound();
    touch(parsed->session);
    switch (parsed->command) {
    case TunnelFraming::Command::Send:
        // What the client writes during feed() lands in the outbox and leaves with this same
        // answer.
        if (it->client && !it->closed)
            it->client->feed(body);
        break;
    case TunnelFraming::Command::Close:
        // A close that reaches the link only marks the session, so `it` still holds for the erase.
        if (it->client)
            it->client->close();
        m_sessions.erase(it);
        return TunnelFraming::response(200, QByteArray(1, '\0'));
    default:
        break;
    }
    return drain(parsed->session);
}

void TunnelServer::touch(const QString &id)
{
    auto it = m_sessions.find(id);
    // The new timer takes the place of the one set by the last request. The session must exist, as
    // the result of the lookup is used unchecked.
    it->idle = std::make_shared<clk::Timer>(clk::Clock::instance().singleShot(
        m_idleLimitMs,
        [this, id] {
            auto s = m_sessions.find(id);
            if (s == m_sessions.end())
                return;
            // Copied out first, since erasing the session destroys its own pointer to the client.
            const QPointer<ServerClient> client = s->client;
            m_sessions.erase(s);
            if (client) {
                client->record(QStringLiteral("tunnel session %1 idle, closed").arg(id));
                client->close();
            }
        },
        this));
}

QByteArray TunnelServer::drain(const QString &id)
{
    auto it = m_sessions.find(id);
    Session &s = *it;
    const QByteArray data = std::exchange(s.outbox, {});
    // Empty answers raise the interval from 1 to 2, 3 and on up to 8. The first answer with data
    // puts it back to 1.
    s.interval = data.isEmpty() ? quint8(qMin(int(s.interval) + 1, 8)) : quint8(1);
    const QByteArray reply = TunnelFraming::response(200, TunnelFraming::pollBody(s.interval, data));
    // A session the server closed ends once its last bytes are collected.
    if (s.closed)
        m_sessions.erase(it);
    return reply;
}

} // namespace mediaserver
