/*
 * Joins a socket to a ServerClient: attach() starts the flow of incoming bytes, write() and
 * close() act only while the socket exists. The destructor hands the socket over to its own
 * deferred deletion, so it can outlive the link.
 */
#include "SocketLink.h"

#include "ServerClient.h"

namespace mediaserver {

SocketLink::SocketLink(QTcpSocket *socket, const QString &transport) : m_socket(socket), m_transport(transport) {}

SocketLink::~SocketLink()
{
    if (!m_socket)
        return;
    // Bytes still queued (a rejection's answer) go out before the socket ends.
    m_socket->disconnect();
    // An unconnected socket will emit no further disconnected signal, so its deletion cannot wait
    // for one.
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_socket->deleteLater();
        return;
    }
    // Connected only after the blanket disconnect() above, which would have removed this
    // connection too.
    QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
    m_socket->disconnectFromHost();
}

void SocketLink::attach(ServerClient *client)
{
    QObject::connect(m_socket, &QTcpSocket::readyRead, client, [this, client] {
        if (m_socket)
            client->feed(m_socket->readAll());
    });
    // Queued, so linkClosed runs from the event loop and not inside the socket's own signal.
    QObject::connect(m_socket, &QTcpSocket::disconnected, client, &ServerClient::linkClosed, Qt::QueuedConnection);
    // Bytes that came in before attach() have already had their readyRead, so they are fed here.
    if (m_socket->bytesAvailable() > 0)
        client->feed(m_socket->readAll());
}

void SocketLink::write(const QByteArray &bytes)
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

void SocketLink::close()
{
    if (m_socket)
        m_socket->disconnectFromHost();
}

} // namespace mediaserver
