// iCalendar text from arbitrary bytes: it reads or fails; what it reads
// writes back as text that reads again with as many events.
#include "device/ICalendarFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    auto cal = dev::ICalendarFile::parse(text, QStringLiteral("c1"));
    if (!cal)
        return 0;
    auto written = dev::ICalendarFile::write(*cal);
    if (!written)
        __builtin_trap();
    auto again = dev::ICalendarFile::parse(*written, QStringLiteral("c1"));
    if (!again || again->events.size() != cal->events.size())
        __builtin_trap();
    return 0;
}
