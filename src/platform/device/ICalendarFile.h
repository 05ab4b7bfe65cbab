#pragma once
// Reading and writing one calendar as iCalendar text (libical): the calendar's
// title (X-WR-CALNAME) and its events (VEVENT with UID, SUMMARY, DTSTART,
// DTEND in UTC, LOCATION, URL, DESCRIPTION and one VALARM per alarm with a
// relative TRIGGER). Pure: text in, values out.
#include "CalendarEvent.h"
#include "base/Expected.h"

#include <QByteArray>

namespace dev {

struct ICalendarData {
    CalendarInfo info;
    QList<CalendarEvent> events;
};

class ICalendarFile {
public:
    // Fails on text that is not a VCALENDAR, naming what was wrong. Events
    // get `calendarId` = info.id.
    static base::Expected<ICalendarData> parse(const QByteArray &text, const QString &calendarId);
    static QByteArray write(const ICalendarData &data);
};

} // namespace dev
