#pragma once
// What the calendar module (libtell_icalendar.so, libical's code) offers the
// program that loads it: iCalendar text to a calendar and back. Both sides
// are built together, so the values are the layer's own.
#include "device/ICalendarFile.h"

namespace dev {

struct ICalendarOps {
    base::Expected<ICalendarData> (*parse)(const QByteArray &text, const QString &calendarId);
    QByteArray (*write)(const ICalendarData &data);
};

// The reader and writer themselves (ICalendarCodec.cpp).
const ICalendarOps *iCalendarCodec();

} // namespace dev

// The module's one exported symbol.
extern "C" {
typedef const dev::ICalendarOps *(*TellICalendarOpsGetter)();
}
