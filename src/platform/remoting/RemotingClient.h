#pragma once
// The AMF remoting client: calls a named method of a named service through a
// gateway address over HTTP or HTTPS and answers with the result or a fault.
//
// Each call is one HTTP/1.1 exchange on a connection of its own (our own
// client, so that both the header block and the body of an answer are capped
// while they arrive). The cookies of the QNetworkAccessManager's jar go with
// every call, and the gateways' Set-Cookie answers go into it, so a gateway
// host's session is kept per host and shared with the app's other requests
// through network(). Calls run side by side; each answer is handed over as it
// arrives, on the event thread, never inside call(). TLS is always verified,
// against the system's roots plus the CA certificates given in the settings.
// Redirects (307 and 308) are followed only within the gateway's own origin,
// so a call's arguments never go to a host other than the one addressed. A
// call goes out once: a connection that ends before the whole answer came is
// a failure, never a resend.
//
// A call that cannot be sent (no connection, a transfer that outlives the
// timeout, an HTTP error status, an answer over the size limit, a header
// block over its limit, an answer that is not well-formed HTTP, an address
// that is not http/https) answers
// with the fault "Send failed" whose detail begins "Channel.Connect.Failed";
// a body that does not decode answers with the fault
// "Client.Message.Encoding" whose detail says what was wrong and where.
#include "RemotingFault.h"
#include "RemotingSettings.h"
#include "amf/AmfValue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <unordered_map>

class QNetworkAccessManager;

namespace remoting {

class HttpExchange;

struct RemotingReply {
    bool ok = false;
    amf::Value result;    // when ok
    RemotingFault fault;  // when not ok
    QString messageId;    // of the answer message
};

struct RemotingCall {
    QString gateway;          // http:// or https:// address of the gateway
    bool secure = false;      // use TLS even when the address says http
    QString destination = QStringLiteral("amfphp");
    QString channelId = QStringLiteral("ctamf");
    QString service;
    QString method;
    QList<amf::Value> arguments;
};

class RemotingClient : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const RemotingReply &)>;

    explicit RemotingClient(QObject *parent = nullptr);
    ~RemotingClient() override;

    // The process-wide client that the app's calls share, set up from the
    // application's settings file on first use.
    static RemotingClient &shared();

    // Applies the timeout and the CA file; an unreadable CA file is reported
    // and leaves the trusted set as it was.
    base::Status applySettings(const RemotingSettings &settings);

    // Transfer time limit in milliseconds (default 60000), on the app clock.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Answers larger than this (declared or received) are refused (default 64 MiB).
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    // Header blocks (status line, fields, trailer) larger than this are
    // refused as soon as they pass it (default 64 KiB).
    qsizetype maxHeaderBytes() const { return m_maxHeaderBytes; }
    void setMaxHeaderBytes(qsizetype bytes) { m_maxHeaderBytes = bytes; }
    // CA certificates trusted in addition to the system's (e.g. a test CA).
    void setExtraCaCertificates(const QList<QSslCertificate> &certs) { m_extraCas = certs; }
    QList<QSslCertificate> extraCaCertificates() const { return m_extraCas; }

    // Sends the call; returns its id. `handler` runs exactly once, unless
    // `context` is given and destroyed first, or the call is abandoned.
    quint64 call(const RemotingCall &call, Handler handler, const QObject *context = nullptr);
    // Drops an outstanding call: the request is aborted and its handler never runs.
    void abandon(quint64 id);
    int outstanding() const { return int(m_pending.size()); }

    // The app's other HTTP requests go here; its cookie jar is the calls' too.
    QNetworkAccessManager *network() const { return m_network; }

private:
    struct Pending;
    // Posts the call's body once to p->target.
    void post(quint64 id, Pending *p);
    void finished(quint64 id);
    void timedOut(quint64 id);
    void deliver(quint64 id, RemotingReply reply);

    QNetworkAccessManager *m_network;
    int m_timeoutMs = RemotingSettings::kDefaultTimeoutMs;
    qint64 m_maxAnswerBytes = 64 * 1024 * 1024;
    qsizetype m_maxHeaderBytes = RemotingSettings::kDefaultMaxHeaderBytes;
    QList<QSslCertificate> m_extraCas;
    quint64 m_nextId = 1;
    std::unordered_map<quint64, std::unique_ptr<Pending>> m_pending;
};

} // namespace remoting
