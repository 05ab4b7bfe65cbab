#pragma once
// A hostile HTTP peer on loopback for the fetches of lookups, skins and
// splash pieces: each path answers in a way set per path (a body, an endless
// header line, an endless chunked body, a declared 1 GB, silence), and every
// request's path is kept. Plain HTTP; a TLS hello gets the connection closed.
#include "Flood.h"

#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace testloopback {

class HostileHttp : public QObject {
public:
    enum class Mode { Body, EndlessHeader, EndlessChunked, DeclaredHuge, Silent, NotFound };

    HostileHttp()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString &path) const { return QStringLiteral("http://%1%2").arg(hostPort(), path); }

    void set(const QString &path, Mode mode, const QByteArray &body = {}) { m_answers[path] = {mode, body}; }
    void set(const QString &path, const QByteArray &body) { set(path, Mode::Body, body); }
    // Paths asked, in order.
    QStringList requests() const { return m_requests; }
    int connections() const { return m_connections; }
    // Connections that were not HTTP (a TLS hello).
    int refusedHellos() const { return m_hellos; }

private:
    struct Answer {
        Mode mode = Mode::NotFound;
        QByteArray body;
    };

    void onRead(QTcpSocket *s)
    {
        QByteArray &in = m_in[s];
        in += s->readAll();
        if (!in.isEmpty() && in.front() == '\x16') { // a TLS hello: not spoken here
            ++m_hellos;
            m_in.remove(s);
            s->abort();
            return;
        }
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray line = in.left(in.indexOf("\r\n"));
        m_in.remove(s);
        s->disconnect(this);
        const QString path = QString::fromLatin1(line).section(u' ', 1, 1);
        m_requests << path;
        const Answer a = m_answers.value(path);
        switch (a.mode) {
        case Mode::Body:
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n"
                     + a.body);
            s->disconnectFromHost();
            break;
        case Mode::NotFound:
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            break;
        case Mode::Silent:
            break;
        case Mode::DeclaredHuge:
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n");
            new Flood(s, [] { return QByteArray(1 << 16, 'x'); });
            break;
        case Mode::EndlessHeader: {
            s->write("HTTP/1.1 200 OK\r\nX-Padding: ");
            new Flood(s, [] { return QByteArray(1 << 16, 'a'); });
            break;
        }
        case Mode::EndlessChunked:
            s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            new Flood(s, [] { return "10000\r\n" + QByteArray(1 << 16, 'x') + "\r\n"; });
            break;
        }
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_in;
    QStringList m_requests;
    int m_connections = 0;
    int m_hellos = 0;
};

} // namespace testloopback
