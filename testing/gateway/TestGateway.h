#pragma once
// A web-service gateway on loopback for tests and for pointing the app at by
// hand. It decodes each remoting request with the same AMF layer as the
// client, records it, and answers from a table of scripted methods
// ("service.method" -> a fixed answer or a handler); an unscripted method
// answers with the fault "Method <service>.<method> does not exist". It also
// serves "/getamf.php" (the gateway lookup) with a settable body.
//
// Every client gets a session cookie ("PHPSESSID") on its first call, so a
// test can see that later calls carry it. Plain HTTP by default; listenTls()
// serves HTTPS with a certificate made by TestCertificate.
#include "RecordedCall.h"
#include "ScriptedAnswer.h"
#include "TestCertificate.h"
#include "base/Expected.h"
#include "clock/Clock.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <list>

class QTcpSocket;

namespace testgateway {

using TestCertificate = testcert::TestCertificate;

class TestGateway : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedAnswer(const remoting::RemotingRequest &)>;
    // A handler that also sees the call's web session (RecordedCall::session).
    using CallHandler = std::function<ScriptedAnswer(const RecordedCall &)>;
    static constexpr const char *kGatewayPath = "/amfphp/gateway.php";

    explicit TestGateway(QObject *parent = nullptr);
    ~TestGateway() override;

    // Listens on 127.0.0.1 at a free port (or `port`); false with a reason when it cannot.
    base::Status listenLoopback(quint16 port = 0);
    // Same, serving HTTPS with the certificate's server part.
    base::Status listenTls(const TestCertificate &certificate, quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http(s)://127.0.0.1:<port>" + path.
    QString address(const QString &path = QString::fromLatin1(kGatewayPath)) const;
    // "127.0.0.1:<port>", as an account domain.
    QString domain() const;

    void script(const QString &service, const QString &method, const ScriptedAnswer &answer);
    void handle(const QString &service, const QString &method, Handler handler);
    void handleCall(const QString &service, const QString &method, CallHandler handler);
    // The body and status of "/getamf.php".
    void setEndpointAnswer(const QByteArray &body, int status = 200);

    const QList<RecordedCall> &calls() const { return m_calls; }
    QList<RecordedCall> callsOf(const QString &method) const;
    int lookups() const { return m_lookups; }
    void clearCalls() { m_calls.clear(); }

signals:
    void called(const testgateway::RecordedCall &call);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void answerCall(const QHttpServerRequest &request, QTcpSocket *socket);
    void answerLater(QTcpSocket *socket, const remoting::RemotingRequest &request, const ScriptedAnswer &answer,
                     const QByteArray &setCookie);
    static void send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body,
                     const QByteArray &setCookie = {}, const QByteArray &location = {});

    quint16 m_port = 0;
    bool m_tls = false;
    QHash<QString, CallHandler> m_methods;
    QByteArray m_endpointBody;
    int m_endpointStatus = 200;
    QList<RecordedCall> m_calls;
    int m_lookups = 0;
    int m_sessions = 0;
    int m_answers = 0;
    std::list<clk::Timer> m_delayed;
};

} // namespace testgateway
