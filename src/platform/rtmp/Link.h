#pragma once
// A byte pipe to the media server under the chunk stream: a TCP or TLS
// socket, or the HTTP tunnel. After close() it raises nothing more.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace rtmp {

class Link : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void open(const QString &host, quint16 port) = 0;
    virtual void write(const QByteArray &data) = 0;
    virtual void close() = 0;

signals:
    void opened();
    void received(const QByteArray &data);
    // The link ended: refused, lost, closed by the server, or a TLS failure.
    void failed(const QString &error);
};

} // namespace rtmp
