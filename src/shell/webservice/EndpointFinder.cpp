#include "EndpointFinder.h"

#include "HostMap.h"

#include "AMFRemote.h"
#include "clock/Clock.h"
#include "remoting/RemotingClient.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcWebService)

namespace {

constexpr qint64 kMaxAnswerBytes = 64 * 1024;

} // namespace

EndpointFinder::EndpointFinder(const QString &domain, QObject *parent) : QObject(parent), m_domain(domain.left(200))
{
    const QUrl url(QStringLiteral("http://") + HostMap::shared().mapDomain(domain) + QStringLiteral("/getamf.php"),
                   QUrl::StrictMode);
    // The domain names a host (and port), nothing else: it must not reach into the path or query.
    const bool onlyHost = url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty()
        && url.path() == u"/getamf.php" && !url.hasQuery() && !url.hasFragment();
    if (!onlyHost) {
        const QString reason = QStringLiteral("not a valid account domain: \"%1\"").arg(domain.left(200));
        clk::Clock::instance().defer([this, reason] { fail(reason); }, this);
        return;
    }
    QNetworkRequest request(url);
    m_reply = AMFRemote::client().network()->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &EndpointFinder::finished);
    // The declared length is checked before the body is buffered, the received one as it comes.
    const auto limit = [this](qint64 size) {
        if (size > kMaxAnswerBytes && m_reply && !m_tooLarge) {
            m_tooLarge = size;
            m_reply->abort();
        }
    };
    connect(m_reply, &QNetworkReply::metaDataChanged, this,
            [this, limit] { limit(m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() : 0); });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [limit](qint64 received, qint64) { limit(received); });
}

EndpointFinder::~EndpointFinder()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool EndpointFinder::acceptAnswer(const QByteArray &body, QString *addressOrReason)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty()) {
        *addressOrReason = QString();
        return true;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty()) {
        *addressOrReason = text;
        return true;
    }
    *addressOrReason = QStringLiteral("the lookup answer is not an http or https address: \"%1\"").arg(text.left(200));
    return false;
}

void EndpointFinder::finished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (m_tooLarge) {
        fail(QStringLiteral("the lookup answer of %1 bytes exceeds the limit of %2").arg(m_tooLarge).arg(kMaxAnswerBytes));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        fail(failureText(m_domain, reply->error(), status, reply->errorString()));
        return;
    }
    QString address;
    if (!acceptAnswer(reply->readAll(), &address)) {
        fail(address);
        return;
    }
    m_response = address;
    amfEndpoint = address;
    dispatchEvent(EndpointFinderEvent(QString::fromLatin1(EndpointFinderEvent::RESULT), address));
}

QString EndpointFinder::failureText(const QString &domain, int networkError, int httpStatus, const QString &errorString)
{
    switch (networkError) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The server %1 was not found.").arg(domain);
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The server %1 refused the connection.").arg(domain);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The server %1 did not answer.").arg(domain);
    default:
        break;
    }
    if (httpStatus)
        return QStringLiteral("The server %1 answered with HTTP status %2 (%3).").arg(domain).arg(httpStatus).arg(errorString);
    return QStringLiteral("The server %1 could not be reached (%2).").arg(domain, errorString);
}

void EndpointFinder::fail(const QString &reason)
{
    m_response = reason;
    qCDebug(lcWebService, "EndpointFinder Fault: %s", qPrintable(reason));
    dispatchEvent(EndpointFinderEvent(QString::fromLatin1(EndpointFinderEvent::ERROR), reason));
}
