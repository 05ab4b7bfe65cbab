// An account's skin style sheet ("customSkin.css") from arbitrary bytes
// (UTF-8, broken or not): it reads or fails, and what it reads answers the
// questions the skin asks of it.
#include "shell/services/SkinStyleSheet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    auto sheet = shell::SkinStyleSheet::parse(text);
    if (!sheet)
        return 0;
    for (const char *selector : {".appCenter", ".menuBar", "a"}) {
        for (const char *property : {"color", "backgroundColor", "b"}) {
            const QString s = QString::fromLatin1(selector), p = QString::fromLatin1(property);
            (void)sheet->has(s, p);
            (void)sheet->value(s, p);
            if (sheet->list(s, p).size() < 2)
                __builtin_trap(); // a pair reader always finds a second item
        }
    }
    return 0;
}
