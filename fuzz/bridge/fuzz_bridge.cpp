// Feeds arbitrary bytes to the Bridge decoder whole and in pieces: it must
// not crash, and the pieces must give the same lines as the whole.
#include "realtime/QuietListener.h"
#include "realtime/StenoDataProcessor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = 1 + data[0] % 32;
    const QByteArray all(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QuietListener quiet;
    StenoDataProcessor whole(quiet), pieces(quiet);
    whole.setTimeSource([] { return QTime(12, 0, 0); });
    pieces.setTimeSource([] { return QTime(12, 0, 0); });
    whole.setStenoRender(data[0] & 0x80);
    pieces.setStenoRender(data[0] & 0x40);
    whole.bridgeDataHandler(all);
    for (qsizetype at = 0; at < all.size(); at += piece)
        pieces.bridgeDataHandler(all.mid(at, piece));

    if (whole.docData().size() != pieces.docData().size() || whole.lineBuffer() != pieces.lineBuffer())
        __builtin_trap();
    for (qsizetype i = 0; i < whole.docData().size(); ++i) {
        const LineObject &a = whole.docData()[i], &b = pieces.docData()[i];
        if (a.rawdata() != b.rawdata() || a.xtime() != b.xtime() || a.lnum() != b.lnum())
            __builtin_trap();
    }
    return 0;
}
