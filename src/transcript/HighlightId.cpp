/*
 * Builds mark keys and reads the day back out of them. Both builders end the key with dateText(),
 * and dayOf() starts from the last comma, so commas within the id or address do no harm.
 */
#include "HighlightId.h"

#include <QStringList>

QString HighlightId::dateText(const QDate &day)
{
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString HighlightId::remote(const QString &meetingId, const QDate &day)
{
    return REMOTE + u',' + meetingId + u',' + dateText(day);
}

QString HighlightId::local(const QString &hostAddress, const QDate &day)
{
    return LOCAL + u',' + hostAddress + u',' + dateText(day);
}

QDate HighlightId::dayOf(const QString &highlightId)
{
    const qsizetype comma = highlightId.lastIndexOf(u',');
    if (comma < 0) {
        return {};
    }
    const QStringList parts = highlightId.mid(comma + 1).split(u'-');
    if (parts.size() != 3) {
        return {};
    }
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // toInt() accepts a leading "+", which dateText() does not write, so signs are refused
        // separately.
        if (!ok || parts[i].isEmpty() || parts[i].startsWith(u'+') || parts[i].startsWith(u'-')) {
            return {};
        }
    }
    // QDate checks the calendar: "2026-2-30" passes the loop but yields an invalid date.
    return QDate(numbers[0], numbers[1], numbers[2]);
}
