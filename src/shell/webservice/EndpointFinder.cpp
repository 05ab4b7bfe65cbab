/*
 * Looks up a gateway address with one HTTP reader, used for at most two attempts. The constructor
 * checks the domain and asks over https; finished() then either asks again over http, refuses the
 * answer or announces the address. Every failure ends in fail(), so one finder announces one
 * outcome. The response text is stored before the event goes out, so a listener can already read
 * it.
 */
#include "EndpointFinder.h"

#include "HostMap.h"

#include "clock/Clock.h"
#include "remoting/HttpGet.h"

#include <QLoggingCategory>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcWebService)

EndpointFinder::EndpointFinder(const QString &domain, QObject *parent)
    : QObject(parent), m_get(new remoting::HttpGet(this)), m_domain(domain.left(200))
{
    // Requests use the mapped host, while messages name the domain as given, cut to 200
    // characters.
    m_host = HostMap::shared().mapDomain(domain);
    const QUrl url(QStringLiteral("http://") + m_host + QStringLiteral("/getamf.php"), QUrl::StrictMode);
    // The domain names a host (and port), nothing else: it must not reach into the path or query.
    const bool onlyHost = url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty()
        && url.path() == u"/getamf.php" && !url.hasQuery() && !url.hasFragment();
    // "example.com/x" gives the path "/x/getamf.php" and "example.com?x" gives a query, so both
    // are refused here; "example.com:8080" passes.
    if (!onlyHost) {
        const QString reason = QStringLiteral("not a valid account domain: \"%1\"").arg(domain.left(200));
        // Nobody can have subscribed while the constructor still runs, so an immediate event would
        // be lost.
        clk::Clock::instance().defer([this, reason] { fail(reason); }, this);
        return;
    }
    connect(m_get, &remoting::HttpGet::finished, this, &EndpointFinder::finished);
    ask(QStringLiteral("https"));
}

EndpointFinder::~EndpointFinder() = default;

void EndpointFinder::ask(const QString &scheme)
{
    const QUrl url(scheme + QStringLiteral("://") + m_host + QStringLiteral("/getamf.php"), QUrl::StrictMode);
    // Noted before the request starts, so asked() also lists attempts that fail.
    m_asked.append(url);
    remoting::HttpGet::Limits limits;
    limits.maxBodyBytes = kMaxAnswerBytes;
    // The limit holds for each attempt, so a lookup that times out twice takes about 20 seconds.
    limits.timeoutMs = kAttemptMs;
    m_get->start(url, limits);
}

bool EndpointFinder::acceptAnswer(const QByteArray &body, QString *addressOrReason)
{
    const QString text = QString::fromUtf8(body).trimmed();
    // Empty text counts as accepted; the caller must not read an empty address as a refusal.
    if (text.isEmpty()) {
        *addressOrReason = QString();
        return true;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Relative text such as "/amfphp/gateway.php" has no scheme and is refused.
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) {
        *addressOrReason = text;
        return true;
    }
    *addressOrReason = QStringLiteral("the lookup answer is not an http or https address: \"%1\"").arg(text.left(200));
    return false;
}

void EndpointFinder::finished()
{
    // The reader's own address tells which attempt has ended; no separate step counter is kept.
    const bool secure = m_get->url().scheme() == u"https";
    if (!m_get->ok()) {
        const QString why = m_get->error();
        if (secure) {
            // No answer over TLS: the server may answer only over plain HTTP.
            qCDebug(lcWebService, "EndpointFinder: %s: %s; asking over http", qPrintable(m_get->url().toString()),
                    qPrintable(why));
            // Kept so that a later http failure can name both reasons.
            m_secureFailure = why;
            ask(QStringLiteral("http"));
            return;
        }
        fail(failureText(m_domain, m_get->socketError(), m_get->status(),
                         m_secureFailure.isEmpty() ? why : QStringLiteral("%1 (over https: %2)").arg(why, m_secureFailure)));
        return;
    }
    QString address;
    if (!acceptAnswer(m_get->body(), &address)) {
        // On refusal the out parameter holds the reason, not an address.
        fail(address);
        return;
    }
    m_response = address;
    amfEndpoint = address;
    dispatchEvent(EndpointFinderEvent(QString::fromLatin1(EndpointFinderEvent::RESULT), address));
}

QString EndpointFinder::failureText(const QString &domain, QAbstractSocket::SocketError socketError, int httpStatus,
                                    const QString &why)
{
    // A recognised socket error decides the message first; the HTTP status is used only after
    // that, and 0 means there was none.
    switch (socketError) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("The server %1 was not found.").arg(domain);
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("The server %1 refused the connection.").arg(domain);
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("The server %1 did not answer (%2).").arg(domain, why);
    default:
        break;
    }
    if (httpStatus)
        return QStringLiteral("The server %1 answered with HTTP status %2.").arg(domain).arg(httpStatus);
    return QStringLiteral("The server %1 could not be reached (%2).").arg(domain, why);
}

void EndpointFinder::fail(const QString &reason)
{
    // The reason replaces the response text, while amfEndpoint stays empty.
    m_response = reason;
    qCDebug(lcWebService, "EndpointFinder Fault: %s", qPrintable(reason));
    dispatchEvent(EndpointFinderEvent(QString::fromLatin1(EndpointFinderEvent::ERROR), reason));
}
