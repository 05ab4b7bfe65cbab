#pragma once
// One input fed to two decoders, whole and in pieces (the input's first byte
// picks the piece size and the modes), for the decoder fuzz targets.
#include "realtime/QuietListener.h"
#include "realtime/StenoDataProcessor.h"

#include <cstddef>
#include <cstdint>

struct SplitFeed {
    using Decode = void (StenoDataProcessor::*)(QByteArrayView, qsizetype);

    QuietListener quiet;
    StenoDataProcessor whole{quiet};
    StenoDataProcessor pieces{quiet};

    SplitFeed(const uint8_t *data, size_t size, Decode decode)
    {
        const qsizetype piece = 1 + data[0] % 32;
        const QByteArray all(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
        whole.setTimeSource([] { return QTime(12, 0, 0); });
        pieces.setTimeSource([] { return QTime(12, 0, 0); });
        whole.setStenoRender(data[0] & 0x80);
        pieces.setStenoRender(data[0] & 0x40);
        (whole.*decode)(all, 0);
        for (qsizetype at = 0; at < all.size(); at += piece)
            (pieces.*decode)(all.mid(at, piece), 0);
    }

    // The pieces gave the same lines as the whole.
    bool same() const
    {
        if (whole.docData().size() != pieces.docData().size() || whole.lineBuffer() != pieces.lineBuffer())
            return false;
        for (qsizetype i = 0; i < whole.docData().size(); ++i) {
            const LineObject &a = whole.docData()[i], &b = pieces.docData()[i];
            if (a.rawdata() != b.rawdata() || a.page() != b.page() || a.lnum() != b.lnum() || a.xtime() != b.xtime()
                || a.timestamp() != b.timestamp())
                return false;
        }
        return true;
    }
};
