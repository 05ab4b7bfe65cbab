/*
 * Builds the list of permitted hosts and the fetch limits from the settings, and tests addresses
 * against that list. An empty list refuses every address.
 */
#include "ImageSourcePolicy.h"

#include <QSettings>

namespace meetingboard {

ImageSourcePolicy ImageSourcePolicy::load(QSettings &settings, const QString &meetingDomain, const QString &fileStorageHost)
{
    QStringList hosts;
    for (const QString &h : {meetingDomain, fileStorageHost}) {
        // Accepts a bare domain as well as a full address, and keeps only the host without port or
        // path.
        const QString host = QUrl::fromUserInput(h).host();
        if (!host.isEmpty())
            hosts << host;
    }
    settings.beginGroup(QStringLiteral("meetingboard"));
    const QStringList extra = settings.value(QStringLiteral("imageHosts")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &h : extra) {
        // These entries are only trimmed, not parsed, so they must be plain host names.
        if (!h.trimmed().isEmpty())
            hosts << h.trimmed();
    }
    ImageSourcePolicy policy(hosts);
    bool ok = false;
    const qint64 bytes = settings.value(QStringLiteral("imageMaxBytes")).toLongLong(&ok);
    // A missing, unreadable or non-positive number leaves the default in place.
    if (ok && bytes > 0)
        policy.maxBytes = bytes;
    const int timeout = settings.value(QStringLiteral("imageTimeoutMs")).toInt(&ok);
    if (ok && timeout > 0)
        policy.timeoutMs = timeout;
    settings.endGroup();
    return policy;
}

bool ImageSourcePolicy::allows(const QUrl &url) const
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (!url.userInfo().isEmpty() || url.host().isEmpty())
        return false;
    for (const QString &h : m_hosts) {
        // The whole host must match: listing example.org does not admit img.example.org.
        if (url.host().compare(h, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace meetingboard
