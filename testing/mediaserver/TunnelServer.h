#pragma once
// The HTTP tunnel (rtmpt) of the test media server: POST requests "/open/1",
// "/send/<session>/<n>", "/idle/<session>/<n>" and "/close/<session>/<n>".
// Each session is one ServerClient; what it writes waits in the session's
// outbox and goes back in the answer to the next send or idle request, after
// the poll-interval byte (1 while data flows, growing while idle). A session
// that sends no request for the idle limit is closed, as a client that went
// away without "/close" would otherwise be kept for ever.
#include "clock/Clock.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace mediaserver {

class MediaServer;
class ServerClient;
class TunnelLink;

class TunnelServer : public QObject {
    Q_OBJECT
public:
    TunnelServer(MediaServer *server, QObject *parent = nullptr);
    ~TunnelServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString errorString() const;

    static constexpr qsizetype kMaxBody = 1 << 20;
    void setIdleLimitMs(int ms) { m_idleLimitMs = ms; }
    int sessionCount() const { return int(m_sessions.size()); }

private:
    struct Session {
        QPointer<ServerClient> client;
        TunnelLink *link = nullptr; // owned by the client
        QByteArray outbox;
        bool closed = false;
        quint8 interval = 1;
        std::shared_ptr<clk::Timer> idle;
    };
    void touch(const QString &id);
    void readRequests(QTcpSocket *socket);
    QByteArray answer(const QString &method, const QString &path, const QByteArray &body);
    QByteArray drain(const QString &id);

    MediaServer *m_server;
    QTcpServer *m_listener;
    QHash<QString, Session> m_sessions;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    quint64 m_nextSession = 1;
    int m_idleLimitMs = 60000;

    friend class TunnelLink;
};

} // namespace mediaserver
