/*
 * Turns a user-agent text into a short "name version" description and splits that again. details()
 * picks the source, and type() and version() each cut their part from a fresh details() result.
 */
#include "shell/services/BrowserInfo.h"

namespace shell {

QString BrowserInfo::details()
{
    if (!inBrowserPage())
        return kInstalledApp;
    return describeUserAgent(hostUserAgent());
}

QString BrowserInfo::type()
{
    // The fixed app text has blanks of its own, so it is returned whole and not cut at the first
    // one.
    return inBrowserPage() ? typeOf(details()) : details();
}

QString BrowserInfo::version()
{
    return inBrowserPage() ? versionOf(details()) : details();
}

QString BrowserInfo::typeOf(const QString &description)
{
    const qsizetype blank = description.indexOf(QLatin1Char(' '));
    return blank < 0 ? description : description.left(blank);
}

QString BrowserInfo::versionOf(const QString &description)
{
    const qsizetype blank = description.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return description;
    const qsizetype next = description.indexOf(QLatin1Char(' '), blank + 1);
    // For "Chrome 120.0.1 x" the blanks are at 6 and 14, so 7 characters are taken; a length of -1
    // takes the rest.
    return description.mid(blank + 1, next < 0 ? -1 : next - blank - 1);
}

QString BrowserInfo::describeUserAgent(const QString &userAgent)
{
    if (userAgent.isEmpty())
        return kUnknownBrowser;
    // The order decides: a Chrome user agent also contains "Safari", and an "OPR" one also
    // contains "Chrome", so the narrower marker must come first.
    static const char *const markers[] = {"MSIE", "Trident", "Firefox", "Edge", "OPR", "Chrome", "Safari"};
    for (const char *marker : markers) {
        const qsizetype at = userAgent.indexOf(QLatin1String(marker));
        if (at < 0)
            continue;
        const qsizetype blank = userAgent.indexOf(QLatin1Char(' '), at);
        // "Chrome/120.0.1 Safari/537.36" yields "Chrome/120.0.1" here and "Chrome 120.0.1" once
        // the slash is replaced.
        QString piece = userAgent.mid(at, blank < 0 ? -1 : blank - at);
        static const std::pair<const char *, const char *> names[] = {{"MSIE", "IE"}, {"Trident", "IE"}, {"OPR", "Opera"}};
        for (const auto &[from, to] : names) {
            const qsizetype p = piece.indexOf(QLatin1String(from));
            if (p >= 0) {
                piece.replace(p, qsizetype(qstrlen(from)), QLatin1String(to));
                break;
            }
        }
        const qsizetype slash = piece.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            piece[slash] = QLatin1Char(' ');
        return piece;
    }
    return kUnknownBrowser;
}

} // namespace shell
