// Media-server addresses from arbitrary text: an address parses or fails,
// and one that parses has a host, a port and a scheme of its transport.
#include "rtmp/RtmpUrl.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    auto url = rtmp::RtmpUrl::parse(text);
    if (!url)
        return 0;
    if (url->host.isEmpty() || url->port == 0 || url->scheme != rtmp::schemeOf(url->transport) || url->tcUrl != text)
        __builtin_trap();
    (void)url->toString();
    return 0;
}
