// The calendar module's entry point.
#include "ICalendarOps.h"

extern "C" __attribute__((visibility("default"))) const dev::ICalendarOps *tell_icalendar_ops()
{
    return dev::iCalendarCodec();
}
