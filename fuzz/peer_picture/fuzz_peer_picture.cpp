// A picture from a peer over arbitrary bytes: it is read or refused, a read
// picture is never larger than where it is shown, and nothing past the pixel
// limit is decoded.
#include "ui/PeerPicture.h"

#include "../OffscreenApp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    makeOffscreenApp("fuzz_peer_picture");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const QImage image = ui::PeerPicture::read(bytes, QSize(640, 480), &why);
    if (!image.isNull() && (image.width() > 640 || image.height() > 480))
        __builtin_trap();
    if (image.isNull() && why.isEmpty())
        __builtin_trap();
    return 0;
}
