/*
 * Sends a remote call as an HTTP POST and turns its outcome into one RemotingReply. call() files a
 * Pending under a fresh id and hands it to post(), which starts an exchange; finished() then reads
 * the answer and either posts again to follow a redirect or ends the call through deliver(), as
 * timedOut() does. Timers and signals carry only the id and look it up in m_pending, so an event
 * that comes after the call has ended finds nothing and does nothing.
 */
#include "RemotingClient.h"

#include "HttpExchange.h"
#include "HttpGet.h"
#include "RemotingEnvelope.h"
#include "clock/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslSocket>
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

// Owned by m_pending through a unique_ptr, so its address stays the same when the map rehashes and
// call() and post() can hold a plain pointer to it.
struct RemotingClient::Pending {
    Handler handler;
    QPointer<const QObject> context;
    // A QPointer is null both when no context was given and when the context has been destroyed;
    // this flag tells the two apart in deliver().
    bool hasContext = false;
    QPointer<HttpExchange> exchange;
    clk::Timer timeout;
    QString url;
    QString messageId;
    QUrl target; // where the body goes next
    QByteArray body;
    int redirects = 0;
};

namespace {
constexpr int kMaxRedirects = 10;

// A port left out counts as the scheme's default, so an https address without a port matches the
// same host with port 443, but not the same host over http.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const int defaultPort = a.scheme() == u"https" ? 443 : 80;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort) == b.port(defaultPort);
}

// Disconnects first so that the exchange can no longer call finished(), and deletes later because
// this may run inside the exchange's own signal.
void dropExchange(QPointer<HttpExchange> &exchange)
{
    if (exchange) {
        exchange->disconnect();
        exchange->deleteLater();
    }
    exchange.clear();
}
} // namespace

RemotingClient::RemotingClient(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

RemotingClient::~RemotingClient() = default;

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
    // The two limits are set before the CA file is read, so they hold even when that read fails.
    m_timeoutMs = settings.timeoutMs;
    m_maxHeaderBytes = settings.maxHeaderBytes;
    auto cas = settings.caCertificates();
    if (!cas)
        return base::fail(cas.error());
    m_extraCas = *cas;
    // Files and lookups fetched beside the calls trust the same authorities.
    HttpGet::setDefaultExtraCaCertificates(m_extraCas);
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
        // Deferred so that the handler runs after call() has returned the id; the entry is already
        // in m_pending for deliver() to find.
        clk::Clock::instance().defer(
            [this, id, gw = call.gateway] {
                deliver(id, {false, {}, sendFailed(QStringLiteral("not an http or https address"), gw), {}});
            },
            this);
        return id;
    }
    url.setScheme(call.secure ? QStringLiteral("https") : scheme);

    RemotingRequest request;
    request.destination = call.destination;
    request.channelId = call.channelId;
    request.service = call.service;
    request.method = call.method;
    request.arguments = call.arguments;
    request.messageId = raw->messageId;
    request.responseUri = QStringLiteral("/%1").arg(id);

    raw->body = RemotingEnvelope::encodeRequest(request);
    raw->target = url;
    post(id, raw);
    // One timer covers the whole call, redirects included; with 0 or less there is no limit.
    if (m_timeoutMs > 0)
        raw->timeout = clk::Clock::instance().singleShot(m_timeoutMs, [this, id] { timedOut(id); }, this);
    return id;
}

void RemotingClient::post(quint64 id, Pending *p)
{
    // Cookies are gathered anew on each post, since a redirect changes the target and its answer
    // may have set some. Two of them go out as a=1; b=2.
    QList<QByteArray> fields{QByteArrayLiteral("Content-Type: application/x-amf")};
    QByteArray cookies;
    for (const QNetworkCookie &cookie : m_network->cookieJar()->cookiesForUrl(p->target))
        cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    if (!cookies.isEmpty())
        fields.append("Cookie: " + cookies);

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_extraCas.isEmpty())
        tls.addCaCertificates(m_extraCas);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);

    // Sent once, on a connection of its own: nothing is ever sent again after a dropped connection.
    auto *exchange = new HttpExchange(this);
    exchange->setLimits(m_maxHeaderBytes, m_maxAnswerBytes);
    exchange->setTlsConfiguration(tls);
    p->exchange = exchange;
    connect(exchange, &HttpExchange::finished, this, [this, id] { finished(id); });
    exchange->start(p->target, HttpExchange::request("POST", p->target, fields, p->body));
}

void RemotingClient::abandon(quint64 id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    std::unique_ptr<Pending> p = std::move(it->second);
    m_pending.erase(it);
    dropExchange(p->exchange);
}

void RemotingClient::timedOut(quint64 id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending *p = it->second.get();
    dropExchange(p->exchange);
    deliver(id, {false, {}, sendFailed(QStringLiteral("no answer within %1 ms").arg(m_timeoutMs), p->url), {}});
}

void RemotingClient::finished(quint64 id)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending *p = it->second.get();
    if (!p->exchange)
        return;
    // Kept as a plain pointer because dropExchange() clears the QPointer. deleteLater() leaves the
    // object alive until control returns to the event loop, so its state and answer can still be
    // read below.
    HttpExchange *exchange = p->exchange;
    dropExchange(p->exchange);
    if (exchange->state() != HttpExchange::State::Done) {
        p->timeout.stop();
        const QString why = exchange->error();
        deliver(id, {false, {}, sendFailed(why.startsWith(u"HTTP answer: ") ? why : QStringLiteral("HTTP: Failed: ") + why, p->url), {}});
        return;
    }
    const HttpResponse response = exchange->takeResponse();
    // Cookies are kept from every answer, redirects included, as a browser does.
    for (const QByteArray &header : response.values("set-cookie"))
        m_network->cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(header), p->target);
    const int code = response.status;
    // 307 and 308 ask for the same method and body again, so the stored body can be posted
    // unchanged; a 301, 302 or 303 falls through to the status failure.
    if (code == 307 || code == 308) {
        const QByteArray location = response.value("location");
        const QUrl target = p->target.resolved(QUrl::fromEncoded(location));
        // The counter rises only when the other tests pass, so ten redirects are followed and an
        // eleventh ends as a failure with its 307 or 308 status.
        if (!location.isEmpty() && target.isValid() && sameOrigin(p->target, target) && p->redirects++ < kMaxRedirects) {
            p->target = target;
            post(id, p);
            return;
        }
    }
    p->timeout.stop();
    if (code < 200 || code > 299) {
        deliver(id, {false, {}, sendFailed(QStringLiteral("HTTP: Status %1").arg(code), p->url), {}});
        return;
    }
    auto answer = RemotingEnvelope::decodeAnswer(response.body);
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
    // Taken out of the map before the handler runs, so the handler may start or abandon calls
    // without touching this entry, and a second delivery for the id finds nothing.
    std::unique_ptr<Pending> p = std::move(it->second);
    m_pending.erase(it);
    if (p->hasContext && !p->context)
        return;
    if (p->handler)
        p->handler(reply);
}

} // namespace remoting
