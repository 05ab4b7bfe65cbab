/*
 * Carries bytes over a plain TCP or a TLS socket and reports through the opened, received and
 * failed signals. open() creates the socket and wires its signals, and m_open is set once data can
 * flow. Socket errors, certificate errors and a close by the server all go through fail(), where
 * m_done lets a single failure be reported. close() sets the same flag, so a deliberate close
 * reports none.
 */
#include "SocketLink.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

namespace rtmp {

SocketLink::SocketLink(bool tls, const QList<QSslCertificate> &extraCa, QObject *parent)
    : Link(parent), m_tls(tls), m_extraCa(extraCa)
{
}

SocketLink::~SocketLink()
{
    // Set before abort(), whose disconnected signal would otherwise make fail() emit from an
    // object being destroyed.
    m_done = true;
    if (m_socket)
        m_socket->abort();
}

void SocketLink::open(const QString &host, quint16 port)
{
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
        cas += m_extraCa;
        conf.setCaCertificates(cas);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(conf);
        // Over TLS the link opens when the handshake is done, not at the TCP connect, so users
        // start writing only once the data is encrypted.
        QObject::connect(ssl, &QSslSocket::encrypted, this, [this] {
            m_open = true;
            emit opened();
        });
        QObject::connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
            QStringList texts;
            for (const QSslError &e : errors)
                texts << e.errorString();
            fail(QStringLiteral("TLS: the server's certificate is not trusted (%1)").arg(texts.join(QStringLiteral("; "))));
        });
        m_socket = ssl;
    } else {
        m_socket = new QTcpSocket(this);
        QObject::connect(m_socket, &QTcpSocket::connected, this, [this] {
            m_open = true;
            emit opened();
        });
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (m_done)
            return;
        const QByteArray data = m_socket->readAll();
        if (!data.isEmpty())
            emit received(data);
    });
    QObject::connect(m_socket, &QTcpSocket::disconnected, this,
                     [this] { fail(QStringLiteral("the server closed the connection")); });
    // A close by the server can raise both this signal and disconnected; the first to reach fail()
    // wins.
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            fail(QStringLiteral("the server closed the connection"));
        else
            fail(m_socket->errorString());
    });
    if (m_tls)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
}

void SocketLink::write(const QByteArray &data)
{
    if (m_socket && !m_done)
        m_socket->write(data);
}

void SocketLink::close()
{
    if (m_done)
        return;
    m_done = true;
    if (m_socket) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
}

void SocketLink::fail(const QString &error)
{
    if (m_done)
        return;
    // What the server sent before it closed (a rejection, a last status) comes first.
    if (m_open && m_socket && m_socket->bytesAvailable() > 0) {
        // The receiver may delete or close this link while handling the last data; in both cases
        // no failure follows.
        QPointer<SocketLink> alive(this);
        emit received(m_socket->readAll());
        if (!alive || m_done)
            return;
    }
    // Set first because abort() can raise disconnected and so enter fail() again.
    m_done = true;
    if (m_socket)
        m_socket->abort();
    emit failed(error);
}

} // namespace rtmp
