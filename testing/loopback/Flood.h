#pragma once
// Writes what a generator makes to a socket, a piece at a time as the peer
// takes it, so that a hostile test peer can send hundreds of megabytes
// without holding them. The generator returns the next piece, empty when
// done; the flood stops when the socket closes.
#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <functional>

namespace testloopback {

class Flood : public QObject {
public:
    using Generator = std::function<QByteArray()>;

    Flood(QTcpSocket *socket, Generator next, qint64 backlog = 1 << 20)
        : QObject(socket), m_socket(socket), m_next(std::move(next)), m_backlog(backlog)
    {
        connect(socket, &QTcpSocket::bytesWritten, this, &Flood::pump);
        pump();
    }

    qint64 written() const { return m_written; }
    bool finished() const { return m_finished; }

private:
    void pump()
    {
        while (!m_finished && m_socket->state() == QAbstractSocket::ConnectedState
               && m_socket->bytesToWrite() < m_backlog) {
            const QByteArray piece = m_next();
            if (piece.isEmpty()) {
                m_finished = true;
                break;
            }
            m_written += m_socket->write(piece);
        }
    }

    QTcpSocket *m_socket;
    Generator m_next;
    qint64 m_backlog;
    qint64 m_written = 0;
    bool m_finished = false;
};

} // namespace testloopback
