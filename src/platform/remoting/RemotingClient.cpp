#include "RemotingClient.h"

#include "OneShotUpload.h"
#include "RemotingEnvelope.h"
#include "clock/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>
#include <utility>

namespace remoting {

namespace {

RemotingFault sendFailed(const QString &why, const QString &url)
{
    return {QStringLiteral("Client.Error.MessageSend"), QString::fromLatin1(kSendFailed),
            QStringLiteral("%1 error NetConnection.Call.Failed: %2: url: '%3'")
                .arg(QLatin1String(kConnectFailed), why, url)};
}

} // namespace

struct RemotingClient::Pending {
    Handler handler;
    QPointer<const QObject> context;
    bool hasContext = false;
    QPointer<QNetworkReply> reply;
    clk::Timer timeout;
    QString url;
    QString messageId;
    qint64 tooLarge = 0; // the size that made the answer be refused
    // The answer so far, taken from the reply as it arrives: pieces, joined
    // once at the end, so that growing one buffer never holds twice the cap.
    QList<QByteArray> pieces;
    qint64 received = 0;
    QNetworkRequest request;
    QByteArray body;
    int redirects = 0;
};

namespace {
// What Qt holds of an answer before we take it.
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr int kMaxRedirects = 10;

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const int defaultPort = a.scheme() == u"https" ? 443 : 80;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort) == b.port(defaultPort);
}
} // namespace

RemotingClient::RemotingClient(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

RemotingClient::~RemotingClient()
{
    for (auto &[id, p] : m_pending) {
        if (p->reply) {
            p->reply->disconnect(this);
            p->reply->abort();
        }
    }
}

RemotingClient &RemotingClient::shared()
{
    static RemotingClient *client = [] {
        auto *c = new RemotingClient;
        QSettings settings;
        const base::Status applied = c->applySettings(RemotingSettings::load(settings));
        if (!applied)
            qWarning("%s", qPrintable(applied.error()));
        return c;
    }();
    return *client;
}

base::Status RemotingClient::applySettings(const RemotingSettings &settings)
{
    m_timeoutMs = settings.timeoutMs;
    auto cas = settings.caCertificates();
    if (!cas)
        return base::fail(cas.error());
    m_extraCas = *cas;
    return {};
}

quint64 RemotingClient::call(const RemotingCall &call, Handler handler, const QObject *context)
{
    const quint64 id = m_nextId++;
    auto p = std::make_unique<Pending>();
    p->handler = std::move(handler);
    p->context = context;
    p->hasContext = context != nullptr;
    p->url = call.gateway;
    p->messageId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    Pending *raw = p.get();
    m_pending.emplace(id, std::move(p));

    QUrl url(call.gateway, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        clk::Clock::instance().defer(
            [this, id, gw = call.gateway] {
                deliver(id, {false, {}, sendFailed(QStringLiteral("not an http or https address"), gw), {}});
            },
            this);
        return id;
    }
    if (call.secure && scheme == u"http")
        url.setScheme(QStringLiteral("https"));

    RemotingRequest request;
    request.destination = call.destination;
    request.channelId = call.channelId;
    request.service = call.service;
    request.method = call.method;
    request.arguments = call.arguments;
    request.messageId = raw->messageId;
    request.responseUri = QStringLiteral("/%1").arg(id);

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    // Redirects are followed here, within the origin, each with a fresh upload.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_extraCas.isEmpty())
        tls.addCaCertificates(m_extraCas);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    req.setSslConfiguration(tls);

    raw->body = RemotingEnvelope::encodeRequest(request);
    req.setHeader(QNetworkRequest::ContentLengthHeader, raw->body.size());
    req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    raw->request = req;
    post(id, raw);
    if (m_timeoutMs > 0)
        raw->timeout = clk::Clock::instance().singleShot(m_timeoutMs, [this, id] { timedOut(id); }, this);
    return id;
}

void RemotingClient::post(quint64 id, Pending *raw)
{
    // Sent once: a body Qt cannot rewind is never sent again on a new connection.
    auto *upload = new OneShotUpload(raw->body, nullptr);
    QNetworkReply *reply = m_network->post(raw->request, upload);
    upload->setParent(reply);
    raw->reply = reply;
    raw->pieces.clear();
    raw->received = 0;
    // Qt holds little of the answer: it is taken as it comes and checked
    // against the cap, with or without a declared length.
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::finished, this, [this, id] { finished(id); });
    const auto limit = [this, raw, reply](qint64 size) {
        if (size > m_maxAnswerBytes && !raw->tooLarge) {
            raw->tooLarge = size;
            raw->pieces.clear();
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this,
            [reply, limit] { limit(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    connect(reply, &QNetworkReply::readyRead, this, [raw, reply, limit] {
        if (raw->tooLarge)
            return;
        raw->pieces.append(reply->read(reply->bytesAvailable()));
        raw->pieces.last().squeeze(); // Qt's pieces come with room to spare
        raw->received += raw->pieces.last().size();
        limit(raw->received);
    });
}

void RemotingClient::abandon(quint64 id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    std::unique_ptr<Pending> p = std::move(it->second);
    m_pending.erase(it);
    if (p->reply) {
        p->reply->disconnect(this);
        p->reply->abort();
        p->reply->deleteLater();
    }
}

void RemotingClient::timedOut(quint64 id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending *p = it->second.get();
    if (p->reply) {
        p->reply->disconnect(this);
        p->reply->abort();
        p->reply->deleteLater();
    }
    deliver(id, {false, {}, sendFailed(QStringLiteral("no answer within %1 ms").arg(m_timeoutMs), p->url), {}});
}

void RemotingClient::finished(quint64 id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending *p = it->second.get();
    QNetworkReply *reply = p->reply;
    if (!reply)
        return;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    if (!p->tooLarge && (code == 307 || code == 308)) {
        const QUrl target = reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        if (sameOrigin(reply->url(), target) && p->redirects++ < kMaxRedirects) {
            p->request.setUrl(target);
            post(id, p);
            return;
        }
    }
    p->timeout.stop();

    if (p->tooLarge) {
        deliver(id, {false, {}, sendFailed(QStringLiteral("answer of %1 bytes exceeds the limit of %2").arg(p->tooLarge).arg(m_maxAnswerBytes), p->url), {}});
        return;
    }
    if (status.isValid() && (code < 200 || code > 299)) {
        deliver(id, {false, {}, sendFailed(QStringLiteral("HTTP: Status %1").arg(code), p->url), {}});
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        deliver(id, {false, {}, sendFailed(QStringLiteral("HTTP: Failed: %1").arg(reply->errorString()), p->url), {}});
        return;
    }
    p->pieces.append(reply->readAll());
    QByteArray body;
    body.reserve(p->received + p->pieces.last().size());
    for (const QByteArray &piece : std::exchange(p->pieces, {}))
        body += piece;
    auto answer = RemotingEnvelope::decodeAnswer(body);
    if (!answer) {
        deliver(id, {false, {}, {QStringLiteral("Client.Message.Encoding"), QStringLiteral("Undecodable answer"),
                                 QStringLiteral("Channel.Call.Failed error NetConnection.Call.BadVersion: %1: url: '%2'")
                                     .arg(answer.error(), p->url)}, {}});
        return;
    }
    RemotingReply r;
    r.ok = !answer->isFault;
    r.result = answer->result;
    r.fault = answer->fault;
    r.messageId = answer->messageId;
    deliver(id, std::move(r));
}

void RemotingClient::deliver(quint64 id, RemotingReply reply)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    std::unique_ptr<Pending> p = std::move(it->second);
    m_pending.erase(it);
    if (p->hasContext && !p->context)
        return;
    if (p->handler)
        p->handler(reply);
}

} // namespace remoting
