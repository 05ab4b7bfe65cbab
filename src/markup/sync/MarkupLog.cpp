/*
 * Assembles the text of one change-log paragraph, which carries its own markup and needs nothing
 * from the entries before it.
 */
#include "MarkupLog.h"

#include "shell/services/DateUtils.h"

namespace markup {

QString MarkupLog::entry(const QDateTime &when, const QString &timeMask, const QString &action,
                         const QString &userName)
{
    QString out = QStringLiteral("<p>(") + shell::DateUtils::formatTime(when, timeMask) + QStringLiteral(") ") + action;
    if (!userName.isEmpty()) {
        QString name = userName;
        // The ampersand is replaced first, since a later pass would escape the ampersands that the
        // other replacements write.
        name.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
            .replace(QLatin1Char('"'), QStringLiteral("&quot;"));
        out += QStringLiteral(" by <span fontWeight=\"bold\">") + name + QStringLiteral("</span>");
    }
    return out + QStringLiteral("</p>");
}

} // namespace markup
