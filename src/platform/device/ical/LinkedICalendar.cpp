// A program that links the calendar code (a fuzzer, a tool) uses it in place
// of the module.
#include "ICalendarOps.h"

extern "C" {
// Named on the link line so that the linker keeps this file.
int tell_icalendar_linked = 0;
}

namespace {
const bool g_installed = [] {
    dev::ICalendarFile::install(dev::iCalendarCodec());
    return true;
}();
} // namespace
