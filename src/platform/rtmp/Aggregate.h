#pragma once
// The aggregate message (type 22): FLV tags back to back, each with its
// 11-byte header and followed by its 4-byte size. The tags' times are shifted
// so that the first has the message's time. A pure function over bytes.
#include "FlvTag.h"
#include "base/Expected.h"

#include <QByteArrayView>
#include <QList>

namespace rtmp {

class Aggregate {
public:
    // The audio, video and script tags of `payload`; a tag that runs past the
    // end is an error (the last size field may be missing).
    static base::Expected<QList<FlvTag>> split(QByteArrayView payload, quint32 timestamp);
    static QByteArray join(const QList<FlvTag> &tags);
};

} // namespace rtmp
