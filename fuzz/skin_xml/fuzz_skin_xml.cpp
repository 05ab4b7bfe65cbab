// A meeting's skin description ("customSkin.xml") from arbitrary bytes: it
// reads or fails, and what it reads answers every question the skin asks.
#include "shell/services/MeetingSkinDescription.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    auto d = shell::MeetingSkinDescription::parse(xml);
    if (!d)
        return 0;
    for (const char *piece : {"appCenter", "appLeft", "appRight", "x"})
        (void)d->ending(QString::fromLatin1(piece));
    (void)d->labelColor();
    (void)d->viewColor();
    (void)d->menuBarColor();
    (void)d->menuBarColorTwo();
    return 0;
}
