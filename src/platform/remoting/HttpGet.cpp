/*
 * Runs one GET at a time through an HttpExchange held in m_exchange, which doubles as the mark
 * that a fetch is under way. A fetch ends by the exchange's finished(), by the timeout or by the
 * deferred refusal of a bad address. All three lead to finish(), which records the error, lets go
 * of the exchange and then emits.
 */
#include "HttpGet.h"

#include "HttpExchange.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace remoting {

namespace {
QList<QSslCertificate> &defaultCas()
{
    static QList<QSslCertificate> cas;
    return cas;
}
} // namespace

// Copies the shared defaults, so a later setDefaultExtraCaCertificates() reaches only objects
// created after it.
HttpGet::HttpGet(QObject *parent) : QObject(parent), m_cas(defaultCas()) {}

HttpGet::~HttpGet()
{
    abort();
}

QList<QSslCertificate> HttpGet::defaultExtraCaCertificates()
{
    return defaultCas();
}

void HttpGet::setDefaultExtraCaCertificates(const QList<QSslCertificate> &certs)
{
    defaultCas() = certs;
}

void HttpGet::abort()
{
    m_timeout.stop();
    if (m_exchange) {
        // Disconnected first because deleteLater() leaves the object alive for a while: a late
        // finished() from it would otherwise reach exchangeFinished(), which may by then be
        // looking at the next fetch's exchange. Deletion is deferred since this also runs inside
        // that exchange's own signal.
        m_exchange->disconnect(this);
        m_exchange->deleteLater();
    }
    m_exchange = nullptr;
}

void HttpGet::start(const QUrl &url, const Limits &limits)
{
    abort();
    m_url = url;
    m_answered = false;
    m_status = 0;
    m_body.clear();
    m_error.clear();
    m_socketError = QAbstractSocket::UnknownSocketError;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        const QString why = QStringLiteral("not an http or https address: \"%1\"").arg(url.toString().left(200));
        m_exchange = new HttpExchange(this); // stands for the fetch until the deferred failure
        clk::Clock::instance().defer([this, why] { finish(why); }, m_exchange);
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!m_cas.isEmpty())
        tls.addCaCertificates(m_cas);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    auto *exchange = new HttpExchange(this);
    exchange->setLimits(limits.maxHeaderBytes, limits.maxBodyBytes);
    exchange->setTlsConfiguration(tls);
    m_exchange = exchange;
    connect(exchange, &HttpExchange::finished, this, &HttpGet::exchangeFinished);
    if (limits.timeoutMs > 0)
        m_timeout = clk::Clock::instance().singleShot(
            limits.timeoutMs, [this, ms = limits.timeoutMs] {
                m_socketError = QAbstractSocket::SocketTimeoutError;
                finish(QStringLiteral("no answer within %1 ms").arg(ms));
            },
            exchange);
    exchange->start(url, HttpExchange::request("GET", url, {}, {}));
}

void HttpGet::exchangeFinished()
{
    HttpExchange *exchange = m_exchange;
    if (!exchange)
        return;
    if (exchange->state() != HttpExchange::State::Done) {
        m_socketError = exchange->socketError();
        finish(exchange->error());
        return;
    }
    // Taken before finish(), which gives the exchange up. A 404 ends with answered() true, its
    // body kept and error() set to "HTTP status 404".
    HttpResponse response = exchange->takeResponse();
    m_answered = true;
    m_status = response.status;
    m_body = std::move(response.body);
    finish(m_status == 200 ? QString() : QStringLiteral("HTTP status %1").arg(m_status));
}

void HttpGet::finish(const QString &error)
{
    m_error = error;
    // Dropped before the signal goes out, so a handler sees isRunning() false and may call start()
    // again at once.
    abort();
    emit finished();
}

} // namespace remoting
