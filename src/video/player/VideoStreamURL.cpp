/*
 * Sorts an address by trying its forms in order: bare video id, page of the video service, storage
 * link, anything else. parse() first sets the prefix, suffix, protocol and domain that the later
 * stages use, and the first form that matches ends the search. takeId() is the one place that
 * marks a video as found. The static tests keep no state and do not depend on parse().
 */
#include "VideoStreamURL.h"

#include <QRegularExpression>
#include <QUrl>

bool VideoStreamURL::isVideoId(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return id.match(text).hasMatch();
}

QString VideoStreamURL::schemeOf(const QString &address)
{
    // "name:" at the start, the name as a scheme is written; "host:8080/..."
    // is a host and a port, not a scheme.
    static const QRegularExpression scheme(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    const auto m = scheme.match(address);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

bool VideoStreamURL::isPlayable(const QString &address)
{
    static const QStringList allowed{QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("rtmp"),
                                     QStringLiteral("rtmps"), QStringLiteral("rtmpt"), QStringLiteral("rtmpts"),
                                     QStringLiteral("rtmpe"), QStringLiteral("rtmpte")};
    const QString s = schemeOf(address);
    // The scheme alone is not enough: "http:clip" passes the list but lacks "://" and is refused.
    if (!allowed.contains(s) || !address.trimmed().mid(s.size()).startsWith(QLatin1String("://")))
        return false;
    return !QUrl(address.trimmed()).host().isEmpty();
}

bool VideoStreamURL::isBrowsable(const QString &address)
{
    // Strict mode rejects a malformed address instead of repairing it; QUrl gives the scheme in
    // lower case, so "HTTPS" passes too.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

void VideoStreamURL::takeId(const QString &id)
{
    // Replaces whatever correctedURL held. The id abcdefghijk becomes the path /v/abcdefghijk plus
    // the player suffix, or /embed/abcdefghijk alone for the mobile site.
    s_YoutubeVideoID = id;
    isYoutube = true;
    correctedURL = s_YTPrefix + QString::fromLatin1(QUrl::toPercentEncoding(id)) + s_YTSuffix;
}

void VideoStreamURL::parse(const QString &address)
{
    const QString https = QStringLiteral("https://") + m_hosts.webHost;
    s_YTPrefix = https + (useMobileYouTubeSite ? QStringLiteral("/embed/") : QStringLiteral("/v/"));
    s_YTSuffix = useMobileYouTubeSite ? QString() : QString::fromLatin1(PLAYER_SUFFIX);

    const QString url = address.trimmed();
    correctedURL = url;

    // "folder/clip.part.mp4?x=1" gives "mp4": last path piece, last dot piece, then the query cut
    // off.
    const QStringList pieces = url.section(QLatin1Char('/'), -1).split(QLatin1Char('.'));
    if (pieces.size() > 1)
        fileType = pieces.last().section(QLatin1Char('?'), 0, 0);

    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    s_Protocol = schemeEnd >= 0 ? url.left(schemeEnd) : QString();
    const QString afterScheme = schemeEnd >= 0 ? url.mid(schemeEnd + 3) : url;
    s_Domain = afterScheme.section(QLatin1Char('/'), 0, 0);
    if (schemeEnd >= 0)
        s_Domain = s_Domain.section(QLatin1Char(':'), 0, 0);

    isDropbox = false;
    isYoutube = false;
    s_YoutubeVideoID.clear();

    if (schemeEnd < 0) {
        if (url.size() == 11 && isVideoId(url))
            return takeId(url);
        if (!url.startsWith(QLatin1String("rtmp")) && schemeOf(url).isEmpty())
            correctedURL = QStringLiteral("http://") + url;
    }

    if (m_hosts.recognised.contains(s_Domain)) {
        const qsizetype q = url.lastIndexOf(QLatin1Char('?'));
        // The name must be exactly "v", so "list=x&v=abcdefghijk" finds the id in its second pair.
        const QString query = q >= 0 ? url.mid(q + 1) : url;
        for (const QString &pair : query.split(QLatin1Char('&'))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq >= 0 && pair.left(eq) == QLatin1String("v")) {
                const QString id = pair.mid(eq + 1);
                if (isVideoId(id))
                    return takeId(id);
                return; // a "v" that is no id names nothing
            }
        }
        // Short links and embed pages carry the id as the last path piece: "/abcdefghijk?t=5"
        // gives abcdefghijk.
        const QString last = url.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
        if (isVideoId(last))
            return takeId(last);
        return;
    }

    // The emptiness test keeps an unset host from matching an address with an empty domain.
    if (!m_hosts.storageWebHost.isEmpty() && s_Domain == m_hosts.storageWebHost) {
        const qsizetype at = correctedURL.indexOf(m_hosts.storageWebHost);
        correctedURL.replace(at, m_hosts.storageWebHost.size(), m_hosts.storageDownloadHost);
        isDropbox = true;
    }
}
