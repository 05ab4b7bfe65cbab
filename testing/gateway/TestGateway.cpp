/*
 * Serves HTTP on loopback and answers remoting calls from one table of handlers, which script(),
 * handle() and handleCall() fill, so the last registration under a key wins. A GET of /getamf.php
 * gets the settable body, and a POST to any path is taken as a call. A call gets its session
 * first, then is decoded, recorded and announced through called(), and only then looked up. The
 * chosen answer passes to answerLater(), which holds, drops, sends or delays it, and send() writes
 * the response bytes by hand. address() and domain() give a usable port only after a successful
 * listen.
 */
#include "TestGateway.h"

#include <QHttpServerRequest>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

namespace testgateway {

namespace {

// The service may hold dots itself: "meeting.Main" and "getAccount" give
// "meeting.Main.getAccount". The command's script loader cuts at the last dot to match this.
QString key(const QString &service, const QString &method)
{
    return service + u'.' + method;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

TestGateway::TestGateway(QObject *parent) : QAbstractHttpServer(parent) {}

TestGateway::~TestGateway() = default;

base::Status TestGateway::listenLoopback(quint16 port)
{
    // Port 0 lets the system choose, and listen() returns the port really taken, or 0 on failure,
    // so m_port is the bound port and not the one asked for.
    m_port = listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        return base::fail(QStringLiteral("test gateway: cannot listen on 127.0.0.1:%1").arg(port));
    return {};
}

base::Status TestGateway::listenTls(const TestCertificate &certificate, quint16 port)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate.server);
    tls.setPrivateKey(certificate.serverKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
    // The TLS setup has to be in place before listenLoopback() opens the port, or the server would
    // listen in plain HTTP.
    sslSetup(tls);
    m_tls = true;
    return listenLoopback(port);
}

QString TestGateway::address(const QString &path) const
{
    return QStringLiteral("%1://%2%3").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), domain(), path);
}

QString TestGateway::domain() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void TestGateway::script(const QString &service, const QString &method, const ScriptedAnswer &answer)
{
    // The answer is captured by value, so the caller's object may go away and each call gets the
    // same copy.
    m_methods.insert(key(service, method), [answer](const RecordedCall &) { return answer; });
}

void TestGateway::handle(const QString &service, const QString &method, Handler handler)
{
    m_methods.insert(key(service, method), [handler = std::move(handler)](const RecordedCall &call) { return handler(call.request); });
}

void TestGateway::handleCall(const QString &service, const QString &method, CallHandler handler)
{
    m_methods.insert(key(service, method), std::move(handler));
}

void TestGateway::setEndpointAnswer(const QByteArray &body, int status)
{
    m_endpointBody = body;
    m_endpointStatus = status;
}

QList<RecordedCall> TestGateway::callsOf(const QString &method) const
{
    QList<RecordedCall> out;
    for (const RecordedCall &c : m_calls) {
        // Only the method name is compared, so calls to the same method of different services come
        // back together, in order of arrival.
        if (c.request.method == method)
            out.append(c);
    }
    return out;
}

bool TestGateway::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // path() leaves out the query, so a lookup with parameters after "/getamf.php" still matches.
    const QString path = request.url().path();
    if (request.method() == QHttpServerRequest::Method::Get && path == u"/getamf.php") {
        ++m_lookups;
        send(socket, m_endpointStatus, "text/html", m_endpointBody);
        return true;
    }
    if (request.method() == QHttpServerRequest::Method::Post) {
        answerCall(request, socket);
        return true;
    }
    // False passes the request on to missingHandler(), which answers 404; a GET of another path
    // ends there.
    return false;
}

void TestGateway::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    send(socket, 404, "text/plain", "not found");
}

void TestGateway::answerCall(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedCall call;
    call.path = request.url().path();
    call.secure = m_tls;
    call.cookie = request.value("cookie");
    QByteArray setCookie;
    const qsizetype at = call.cookie.indexOf("PHPSESSID=");
    // Without the cookie the client gets the next id (s1, s2, ...) and setCookie is filled. With
    // it setCookie stays empty, so the header goes out only with the answer that opens the
    // session.
    if (at < 0) {
        call.session = QStringLiteral("s%1").arg(++m_sessions);
        setCookie = "PHPSESSID=" + call.session.toLatin1() + "; path=/";
    } else {
        // 10 is the length of "PHPSESSID=". In "a=1; PHPSESSID=s3; b=2" the name starts at 5,
        // mid(15) gives "s3; b=2", and cutting at the semicolon leaves "s3".
        QByteArray value = call.cookie.mid(at + 10);
        if (const qsizetype end = value.indexOf(';'); end >= 0)
            value.truncate(end);
        call.session = QString::fromLatin1(value.trimmed());
    }

    auto decoded = remoting::RemotingEnvelope::decodeRequest(request.body());
    // A body that does not decode is still recorded and announced, with decodeError set, so a test
    // can see it; the client gets the reason with status 400.
    if (!decoded) {
        call.decodeError = decoded.error();
        m_calls.append(call);
        emit called(m_calls.last());
        send(socket, 400, "text/plain", decoded.error().toUtf8(), setCookie);
        return;
    }
    call.request = *decoded;
    m_calls.append(call);
    emit called(m_calls.last());

    auto it = m_methods.constFind(key(call.request.service, call.request.method));
    // The handler runs here, on arrival, even when its answer is delayed. An unscripted method
    // gets a remoting fault, which travels with HTTP status 200 and not as a 404.
    const ScriptedAnswer answer = it != m_methods.constEnd()
        ? (*it)(call)
        : ScriptedAnswer::faultOf(QStringLiteral("AMFPHP_INEXISTANT_METHOD"),
                                  QStringLiteral("Method %1 does not exist").arg(key(call.request.service, call.request.method)),
                                  QStringLiteral("gateway.php#unscripted"));
    answerLater(socket, call.request, answer, setCookie);
}

void TestGateway::answerLater(QTcpSocket *socket, const remoting::RemotingRequest &request, const ScriptedAnswer &answer,
                              const QByteArray &setCookie)
{
    using Kind = ScriptedAnswer::Kind;
    // Nothing is written and the socket stays open, so the client waits until it gives up by
    // itself.
    if (answer.kind == Kind::Hang)
        return;
    if (answer.kind == Kind::Drop) {
        // Not inside the server's read handler: the socket goes on the next turn.
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        return;
    }
    // The id is taken before any delay, so ids follow the order of the calls even when the answers
    // leave in another order.
    const QString messageId = QStringLiteral("GW-%1").arg(++m_answers);
    // The client may hang up during the delay and its socket be deleted; the QPointer is then null
    // and the reply is skipped.
    QPointer<QTcpSocket> target(socket);
    auto reply = [target, request, answer, setCookie, messageId] {
        if (!target)
            return;
        switch (answer.kind) {
        case Kind::Result:
            send(target, 200, "application/x-amf", remoting::RemotingEnvelope::encodeResult(request, answer.result, messageId), setCookie);
            break;
        case Kind::Fault:
            send(target, 200, "application/x-amf", remoting::RemotingEnvelope::encodeFault(request, answer.fault, messageId), setCookie);
            break;
        case Kind::Garbage:
            send(target, 200, "application/x-amf", answer.body, setCookie);
            break;
        case Kind::Redirect:
            send(target, answer.httpStatus, "text/html", {}, setCookie, answer.location);
            break;
        // Hang and Drop have returned above, so the plain HTTP errors arrive here, with the status
        // text as the page's heading.
        default:
            send(target, answer.httpStatus, "text/html", "<h1>" + reason(answer.httpStatus) + "</h1>", setCookie);
            break;
        }
    };
    if (answer.delayMs <= 0) {
        reply();
        return;
    }
    // Timers that have fired are swept out when the next delayed answer is queued, so the list
    // does not grow with each one.
    std::erase_if(m_delayed, [](const clk::Timer &t) { return !t.isActive(); });
    m_delayed.push_back(clk::Clock::instance().singleShot(answer.delayMs, reply, this));
}

void TestGateway::send(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body,
                       const QByteArray &setCookie, const QByteArray &location)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    // The connection is not closed after the answer, so the client needs this length to know where
    // the body ends; a redirect has an empty body and sends 0.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!setCookie.isEmpty())
        head += "Set-Cookie: " + setCookie + "\r\n";
    if (!location.isEmpty())
        head += "Location: " + location + "\r\n";
    head += "\r\n";
    socket->write(head + body);
}

} // namespace testgateway
