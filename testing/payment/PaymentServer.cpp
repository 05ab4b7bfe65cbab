/*
 * Answers two fixed paths over HTTPS and remembers what it was asked. handleRequest() stores each
 * request before it emits the signal and sends the reply last, so a directly connected slot that
 * reads the stored lists or the last problem sees the request at hand. Requests it does not take
 * go to missingHandler(), which answers 404. Replies go through send(), which ends the connection,
 * so a connection carries one request.
 */
#include "PaymentServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QSslConfiguration>
#include <QTcpSocket>

namespace testpeer {

PaymentServer::PaymentServer(QObject *parent) : QAbstractHttpServer(parent) {}

base::Status PaymentServer::listen(const testcert::TestCertificate &certificate, quint16 port)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate.server);
    tls.setPrivateKey(certificate.serverKey);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    sslSetup(tls);
    m_port = QAbstractHttpServer::listen(QHostAddress::LocalHost, port);
    // A returned port of 0 stands for failure, so address() holds a usable port only after a
    // successful call.
    if (m_port == 0)
        return base::fail(QStringLiteral("payment server: cannot listen on 127.0.0.1:%1").arg(port));
    return {};
}

QString PaymentServer::address(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void PaymentServer::setExpressAnswer(const QByteArray &body, int status)
{
    m_expressAnswer = body;
    m_expressStatus = status;
}

void PaymentServer::send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    // Lets the written bytes go out before the socket closes.
    socket->disconnectFromHost();
}

bool PaymentServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    if (path == u"/paypal/xcpay.php" && request.method() == QHttpServerRequest::Method::Post) {
        m_expressBodies.append(request.body());
        emit expressAsked(request.body());
        // An empty body means the default answer, so an empty reply cannot be set. The status
        // applies to both.
        QByteArray answer = m_expressAnswer;
        if (answer.isEmpty()) {
            const QUrlQuery form(QString::fromUtf8(request.body()));
            answer = address(QStringLiteral("/checkout/") + form.queryItemValue(QStringLiteral("reguid"))).toUtf8();
        }
        send(socket, m_expressStatus, "text/plain", answer);
        return true;
    }
    if (path == u"/cgi-bin/webscr" && request.method() == QHttpServerRequest::Method::Get) {
        const QUrlQuery q(request.url());
        m_checkoutQueries.append(q);
        QStringList missing;
        for (const char *key : {"cmd", "business", "amount", "item_name", "item_number", "invoice", "notify_url", "quantity",
                                "no_note", "no_shipping", "currency_code", "return"}) {
            // A key with an empty value counts as present. Without `invoice` and `return` the
            // problem reads "missing invoice, return".
            if (!q.hasQueryItem(QString::fromLatin1(key)))
                missing << QString::fromLatin1(key);
        }
        m_problem = missing.isEmpty() ? QString() : QStringLiteral("missing ") + missing.join(u", ");
        // The command is checked only when no key is missing, so one kind of problem is told at a
        // time. Each query replaces the result of the one before.
        if (m_problem.isEmpty() && q.queryItemValue(QStringLiteral("cmd")) != u"_xclick")
            m_problem = QStringLiteral("cmd is not _xclick");
        emit checkoutShown(q);
        // The page is sent with 200 even for a query with a problem. The amount is escaped, so
        // markup in it shows as text.
        send(socket, 200, "text/html; charset=utf-8",
             "<html><body style='background:#2050a0;color:white'><h1>Checkout</h1><p>Amount: "
                 + q.queryItemValue(QStringLiteral("amount")).toHtmlEscaped().toUtf8() + "</p></body></html>");
        return true;
    }
    return false;
}

void PaymentServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    send(socket, 404, "text/plain", "not found");
}

} // namespace testpeer
