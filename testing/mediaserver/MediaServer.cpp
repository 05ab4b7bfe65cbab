/*
 * Opens the listening ports and turns each accepted connection into a ServerClient. The listeners
 * are made on first use; plain and TLS sockets go through acceptSocket, which wraps them in a link
 * and hands that to addClient. addClient numbers the client, lists it and drops it again when it
 * reports closed. Handshake errors and client traffic share one record, and a failed listen leaves
 * its reason in m_error.
 */
#include "MediaServer.h"

#include "ServerClient.h"
#include "SocketLink.h"
#include "TunnelServer.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

namespace mediaserver {

MediaServer::MediaServer(QObject *parent) : QObject(parent), m_record(this) {}

MediaServer::~MediaServer()
{
    // The list is copied and emptied first, so a closed signal during a delete cannot alter the
    // list being walked. Deleting here, and not leaving it to QObject's child cleanup, lets
    // clients go while the record and the other members still exist.
    const auto clients = m_clients;
    m_clients.clear();
    for (ServerClient *c : clients)
        delete c;
}

bool MediaServer::listen(quint16 port, const QHostAddress &address)
{
    if (!m_rtmp) {
        m_rtmp = new QTcpServer(this);
        connect(m_rtmp, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it gives null.
            while (QTcpSocket *s = m_rtmp->nextPendingConnection())
                acceptSocket(s, QStringLiteral("rtmp"));
        });
    }
    if (m_rtmp->listen(address, port))
        return true;
    m_error = QStringLiteral("RTMP port %1: %2").arg(port).arg(m_rtmp->errorString());
    return false;
}

bool MediaServer::listenTunnel(quint16 port, const QHostAddress &address)
{
    if (!m_tunnel)
        m_tunnel = new TunnelServer(this, this);
    if (m_tunnel->listen(address, port))
        return true;
    m_error = QStringLiteral("tunnel port %1: %2").arg(port).arg(m_tunnel->errorString());
    return false;
}

bool MediaServer::listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port,
                            const QHostAddress &address)
{
    if (!m_tls) {
        m_tls = new QSslServer(this);
        connect(m_tls, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = m_tls->nextPendingConnection())
                acceptSocket(s, QStringLiteral("rtmps"));
        });
        // Id 0 marks an event without a client: m_nextId starts at 1, so no client has it.
        connect(m_tls, &QSslServer::errorOccurred, this, [this](QSslSocket *, QAbstractSocket::SocketError) {
            m_record.addEvent(0, QStringLiteral("tls handshake failed"));
        });
        connect(m_tls, &QSslServer::sslErrors, this, [this](QSslSocket *, const QList<QSslError> &errors) {
            for (const QSslError &e : errors)
                m_record.addEvent(0, QStringLiteral("tls: ") + e.errorString());
        });
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Set before listening, so that the first handshake already has the certificate and key.
    m_tls->setSslConfiguration(config);
    if (m_tls->listen(address, port))
        return true;
    m_error = QStringLiteral("TLS port %1: %2").arg(port).arg(m_tls->errorString());
    return false;
}

// Makes the tunnel server without opening its port, so the limit can be set before listenTunnel,
// which then reuses the same object.
void MediaServer::setTunnelIdleLimitMs(int ms)
{
    if (!m_tunnel)
        m_tunnel = new TunnelServer(this, this);
    m_tunnel->setIdleLimitMs(ms);
}

quint16 MediaServer::rtmpPort() const
{
    return m_rtmp ? m_rtmp->serverPort() : 0;
}

quint16 MediaServer::tunnelPort() const
{
    return m_tunnel ? m_tunnel->serverPort() : 0;
}

quint16 MediaServer::tlsPort() const
{
    return m_tls ? m_tls->serverPort() : 0;
}

QString MediaServer::url(const QString &protocol, const QString &app) const
{
    const quint16 port = protocol == QLatin1String("rtmpt") ? tunnelPort()
                       : protocol == QLatin1String("rtmps") ? tlsPort()
                                                            : rtmpPort();
    const QString host = protocol == QLatin1String("rtmps") ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    return QStringLiteral("%1://%2:%3/%4").arg(protocol, host).arg(port).arg(app);
}

ServerApplication &MediaServer::addApplication(const QString &path)
{
    // A reference into the map: an unknown path first gets a null entry, which the assignment
    // below fills.
    ServerApplication *&app = m_apps[path];
    if (!app)
        app = new ServerApplication(path, this);
    return *app;
}

ServerApplication *MediaServer::findApplication(const QString &path) const
{
    QString p = path;
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (ServerApplication *app = m_apps.value(p))
        return app;
    // Only the first segment is tried next: "a/b/c/" looks for "a/b/c", then "a", but not "a/b".
    // Null when neither exists.
    return m_apps.value(p.section(QLatin1Char('/'), 0, 0));
}

QList<ServerClient *> MediaServer::clients() const
{
    return m_clients;
}

ServerClient *MediaServer::addClient(std::unique_ptr<ByteLink> link)
{
    auto *client = new ServerClient(this, m_nextId++, std::move(link), this);
    m_clients.append(client);
    // The signal comes from the client itself, so deletion is put off until control is back in the
    // event loop. Receivers of clientClosed get a live client that is already off the list.
    connect(client, &ServerClient::closed, this, [this, client] {
        m_clients.removeAll(client);
        emit clientClosed(client);
        client->deleteLater();
    });
    emit clientAdded(client);
    return client;
}

void MediaServer::acceptSocket(QTcpSocket *socket, const QString &transport)
{
    auto link = std::make_unique<SocketLink>(socket, transport);
    // Taken before the move, since link is empty afterwards. attach needs the finished client and
    // so comes last, after clientAdded has been emitted.
    SocketLink *raw = link.get();
    ServerClient *client = addClient(std::move(link));
    raw->attach(client);
}

} // namespace mediaserver
