// The gateway lookup's answer from arbitrary bytes: it is accepted only as
// nothing (the current data server) or an absolute http or https address.
#include "shell/webservice/EndpointFinder.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    QString out;
    if (!EndpointFinder::acceptAnswer(body, &out))
        return 0;
    if (out.isEmpty())
        return 0;
    const QUrl url(out);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        __builtin_trap();
    return 0;
}
