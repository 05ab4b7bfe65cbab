#pragma once
// One GET of a file or a short answer from a peer (a gateway lookup, a skin
// piece, a style sheet) through HttpExchange: the answer's header block and
// body are capped while they arrive (a declared length past the cap fails at
// once), the whole transfer has a time limit on the app's clock, TLS is
// verified against the system's roots plus the CA certificates given, and no
// redirect is followed. finished() comes once, never from start(); an
// aborted or deleted fetch emits nothing and drops its connection.
#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include "HttpExchange.h"
#include "clock/Clock.h"

namespace remoting {



class HttpGet : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype maxHeaderBytes = 16 * 1024;
        qint64 maxBodyBytes = 1 << 20;
        int timeoutMs = 15000;
    };

    explicit HttpGet(QObject *parent = nullptr);
    ~HttpGet() override;

    // CA certificates trusted beside the system's (the remoting settings').
    static void setDefaultExtraCaCertificates(const QList<QSslCertificate> &certs);
    static QList<QSslCertificate> defaultExtraCaCertificates();
    void setExtraCaCertificates(const QList<QSslCertificate> &certs) { m_cas = certs; }

    // Fetches `url` (http or https); a fetch under way is dropped first.
    void start(const QUrl &url, const Limits &limits);
    void start(const QUrl &url) { start(url, Limits{}); }
    void abort();
    bool isRunning() const { return m_exchange != nullptr; }

    QUrl url() const { return m_url; }
    // After finished(): a whole answer came (any status), its status and body;
    // else error() says why.
    bool answered() const { return m_answered; }
    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    QString error() const { return m_error; }
    // Why the connection failed, when it did (SocketTimeoutError for no answer
    // in time; UnknownSocketError for anything else).
    QAbstractSocket::SocketError socketError() const { return m_socketError; }
    // A 200 answer.
    bool ok() const { return m_answered && m_status == 200; }

signals:
    void finished();

private:
    void exchangeFinished();
    void finish(const QString &error);

    QList<QSslCertificate> m_cas;
    QPointer<HttpExchange> m_exchange;
    clk::Timer m_timeout;
    QUrl m_url;
    bool m_answered = false;
    int m_status = 0;
    QByteArray m_body;
    QString m_error;
    QAbstractSocket::SocketError m_socketError = QAbstractSocket::UnknownSocketError;
};

} // namespace remoting
