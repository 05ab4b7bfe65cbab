#pragma once
// Reading and writing one calendar as iCalendar text (libical): the calendar's
// title (X-WR-CALNAME) and its events (VEVENT with UID, SUMMARY, DTSTART,
// DTEND in UTC, LOCATION, URL, DESCRIPTION and one VALARM per alarm with a
// relative TRIGGER). Pure: text in, values out.
//
// libical's code is a module (libtell_icalendar.so, found as the app's other
// modules are: TELL_ICALENDAR_MODULE, <bin>/../lib/tellarion, the build tree)
// loaded on the first calendar read or write, so that libical stays out of
// the app's start. Without the module both calls fail, saying why.
#include "CalendarEvent.h"
#include "base/Expected.h"

#include <QByteArray>

namespace dev {

struct ICalendarOps;

struct ICalendarData {
    CalendarInfo info;
    QList<CalendarEvent> events;
};

class ICalendarFile {
public:
    // Fails on text that is not a VCALENDAR, naming what was wrong. Events
    // get `calendarId` = info.id.
    static base::Expected<ICalendarData> parse(const QByteArray &text, const QString &calendarId);
    static base::Expected<QByteArray> write(const ICalendarData &data);

    // A program that links the calendar code installs it here in place of
    // the module (ical/LinkedICalendar.cpp).
    static void install(const ICalendarOps *ops);
};

} // namespace dev
