#pragma once
// A Link over a TCP socket, or over TLS with the server's certificate verified
// against the system's CAs and the extra ones of the settings (a test CA).
// The peer name checked is the host connected to.
#include "Link.h"

#include <QList>
#include <QSslCertificate>

class QSslSocket;
class QTcpSocket;

namespace rtmp {

class SocketLink : public Link {
    Q_OBJECT
public:
    // tls: encrypt and verify; extraCa: trusted beside the system's.
    SocketLink(bool tls, const QList<QSslCertificate> &extraCa, QObject *parent = nullptr);
    ~SocketLink() override;

    void open(const QString &host, quint16 port) override;
    void write(const QByteArray &data) override;
    void close() override;

private:
    void fail(const QString &error);

    bool m_tls;
    QList<QSslCertificate> m_extraCa;
    QTcpSocket *m_socket = nullptr;
    bool m_open = false;
    bool m_done = false;
};

} // namespace rtmp
