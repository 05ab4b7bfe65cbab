#pragma once
// A ByteLink over a TCP or TLS socket (rtmp, rtmpe, rtmps): reads go to the
// connection, a close ends the socket once what was written has gone out.
#include "ByteLink.h"

#include <QPointer>
#include <QTcpSocket>

namespace mediaserver {

class ServerClient;

class SocketLink : public ByteLink {
public:
    SocketLink(QTcpSocket *socket, const QString &transport);
    ~SocketLink() override;
    // Starts passing the socket's bytes to `client`.
    void attach(ServerClient *client);

    void write(const QByteArray &bytes) override;
    void close() override;
    QString transport() const override { return m_transport; }

private:
    QPointer<QTcpSocket> m_socket;
    QString m_transport;
};

} // namespace mediaserver
