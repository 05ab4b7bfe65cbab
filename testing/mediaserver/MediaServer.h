#pragma once
// The scripted test media server: the server side of the media-server
// protocol on loopback, for tests and for a person pointing the app at it.
// One port takes plain and encrypted RTMP (rtmp, rtmpe: the handshake's first
// byte tells them apart), one TLS port (rtmps), one HTTP tunnel port (rtmpt).
// Applications are found by the connect command's "app" path; every message
// in either direction lands in the traffic record.
#include "ServerApplication.h"
#include "ServerClient.h"
#include "TrafficRecord.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>

class QTcpServer;
class QSslServer;
class QTcpSocket;

namespace mediaserver {

class ServerClient;
class TunnelServer;
class ByteLink;

class MediaServer : public QObject {
    Q_OBJECT
public:
    explicit MediaServer(QObject *parent = nullptr);
    ~MediaServer() override;

    // Opens the RTMP port (rtmp and rtmpe); 0 picks a free one. False when
    // the port cannot be had (errorString() says why).
    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    bool listenTunnel(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    bool listenTls(const QSslCertificate &certificate, const QSslKey &key, quint16 port = 0,
                   const QHostAddress &address = QHostAddress::LocalHost);
    quint16 rtmpPort() const;
    quint16 tunnelPort() const;
    quint16 tlsPort() const;
    QString errorString() const { return m_error; }
    // "rtmp://127.0.0.1:<port>/<app>" and the like for a transport.
    QString url(const QString &protocol, const QString &app) const;

    // Adds (or returns) the application at `path`. A connect to "a/b" goes to
    // "a/b" when it exists, else to "a".
    ServerApplication &addApplication(const QString &path);
    ServerApplication *findApplication(const QString &path) const;
    QList<ServerClient *> clients() const;

    TrafficRecord &record() { return m_record; }

    quint32 chunkSize() const { return m_chunkSize; }
    void setChunkSize(quint32 size) { m_chunkSize = size; }
    // A tunnel session with no request for this long is closed (default 60 s).
    void setTunnelIdleLimitMs(int ms);
    quint32 maxMessageLength() const { return m_maxMessageLength; }
    void setMaxMessageLength(quint32 size) { m_maxMessageLength = size; }
    quint64 maxHeldBytes() const { return m_maxHeldBytes; }
    void setMaxHeldBytes(quint64 size) { m_maxHeldBytes = size; }

    // Makes a connection for a transport's byte link (used by the listeners).
    ServerClient *addClient(std::unique_ptr<ByteLink> link);

signals:
    void clientAdded(mediaserver::ServerClient *client);
    void clientClosed(mediaserver::ServerClient *client);

private:
    void acceptSocket(QTcpSocket *socket, const QString &transport);

    QTcpServer *m_rtmp = nullptr;
    QSslServer *m_tls = nullptr;
    TunnelServer *m_tunnel = nullptr;
    QMap<QString, ServerApplication *> m_apps;
    QList<ServerClient *> m_clients;
    TrafficRecord m_record;
    QString m_error;
    int m_nextId = 1;
    quint32 m_chunkSize = 4096;
    quint32 m_maxMessageLength = rtmp::ChunkDecoder::kDefaultMaxMessageLength;
    quint64 m_maxHeldBytes = rtmp::ChunkDecoder::kDefaultMaxHeldBytes;
};

} // namespace mediaserver
