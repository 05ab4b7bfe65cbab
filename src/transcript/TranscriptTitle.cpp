/*
 * Makes transcript titles: one filter drops reserved characters without putting anything in their
 * place, so "a/b" becomes "ab", and one formatter stamps a day.
 */
#include "TranscriptTitle.h"

QString TranscriptTitle::clean(const QString &typed)
{
    static const QString dropped = QStringLiteral("/\\:*?\"<>|%@");
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        if (!dropped.contains(c)) {
            out += c;
        }
    }
    return out;
}

QString TranscriptTitle::dated(const QDate &day)
{
    return QStringLiteral("Transcript_") + day.toString(QStringLiteral("yyyy_MM_dd"));
}
