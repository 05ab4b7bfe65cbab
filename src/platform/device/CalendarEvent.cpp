/*
 * Turns moments and events into text. An invalid moment becomes an empty string, and a valid one
 * is moved to UTC first, so 12:00 at UTC+2 gives 10:00:00Z.
 */
#include "CalendarEvent.h"

#include <QStringList>
#include <QTimeZone>

namespace dev {

QString CalendarEvent::textForm(const QDateTime &moment)
{
    return moment.isValid() ? moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) : QString();
}

QString CalendarEvent::toString() const
{
    QStringList alarmTexts;
    for (int a : alarms)
        alarmTexts << QString::number(a);
    // One arg() call fills all places in a single pass, so a "%1" inside a title stays as typed.
    return QStringLiteral("{id %1, \"%2\", %3 .. %4, at \"%5\", url \"%6\", notes \"%7\", calendar \"%8\", alarms [%9]}")
        .arg(id, title, textForm(startDate), textForm(endDate), location, url, notes, calendarId,
             alarmTexts.join(QLatin1Char(',')));
}

} // namespace dev
