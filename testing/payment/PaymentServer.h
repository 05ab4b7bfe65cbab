#pragma once
// The payment side of paid registrations on loopback, over HTTPS with the
// shared test authority: the payment server's express checkout
// ("/paypal/xcpay.php", a form POST with `reguid`, answered with a checkout
// address or a text holding "Error") and the web checkout page
// ("/cgi-bin/webscr", a GET whose query it records and checks). A test reads
// what was asked, and sets what the express checkout answers.
#include "TestCertificate.h"
#include "base/Expected.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QUrlQuery>

namespace testpeer {

class PaymentServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit PaymentServer(QObject *parent = nullptr);

    base::Status listen(const testcert::TestCertificate &certificate, quint16 port = 0);
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>" + path.
    QString address(const QString &path = {}) const;

    // What "/paypal/xcpay.php" answers (default: this server's checkout page
    // for the registrant, "<address>/checkout/<reguid>").
    void setExpressAnswer(const QByteArray &body, int status = 200);

    QList<QByteArray> expressBodies() const { return m_expressBodies; }
    QList<QUrlQuery> checkoutQueries() const { return m_checkoutQueries; }
    // What was wrong with the last checkout query ("" when it had every
    // parameter the checkout needs).
    QString lastCheckoutProblem() const { return m_problem; }

signals:
    void expressAsked(const QByteArray &body);
    void checkoutShown(const QUrlQuery &query);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static void send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body);

    quint16 m_port = 0;
    QByteArray m_expressAnswer;
    int m_expressStatus = 200;
    QList<QByteArray> m_expressBodies;
    QList<QUrlQuery> m_checkoutQueries;
    QString m_problem;
};

} // namespace testpeer
