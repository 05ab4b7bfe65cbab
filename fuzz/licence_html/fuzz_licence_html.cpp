// A licence's HTML over arbitrary bytes: the measure before layout never
// fails, and a text it lets through is laid out by the document without
// harm (the layout recursed per level of nesting and crashed on deep text).
#include "entry/LicenceBrowser.h"

#include "../OffscreenApp.h"

#include <QTextDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeOffscreenApp("fuzz_licence_html");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!entry::LicenceBrowser::refusal(html).isEmpty())
        return 0;
    QTextDocument doc;
    doc.setHtml(html);
    doc.setTextWidth(400);
    (void)doc.size();
    return 0;
}
