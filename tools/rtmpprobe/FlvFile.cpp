/*
 * Turns the bytes of an FLV file into a list of audio, video and script tags. read() loads the
 * whole file and passes it to parse(), which checks the header and then steps from tag to tag by
 * their sizes. The first bad size ends the parse with an error, and the tags collected so far are
 * dropped.
 */
#include "FlvFile.h"

#include <QFile>

namespace {
// Reads a big-endian number of up to four bytes. It checks no bounds; the caller does that first.
quint32 be(QByteArrayView d, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | quint8(d[at + i]);
    return v;
}
} // namespace

base::Expected<QList<rtmp::FlvTag>> FlvFile::parse(QByteArrayView data)
{
    if (data.size() < 9 || data[0] != 'F' || data[1] != 'L' || data[2] != 'V')
        return base::fail(QStringLiteral("FLV: no FLV header"));
    const quint32 headerSize = be(data, 5, 4);
    if (headerSize < 9 || headerSize + 4 > quint64(data.size()))
        return base::fail(QStringLiteral("FLV: header size %1 out of range (file has %2 bytes)").arg(headerSize).arg(data.size()));
    QList<rtmp::FlvTag> tags;
    qsizetype pos = qsizetype(headerSize) + 4; // past the first previous-tag size
    while (pos < data.size()) {
        if (data.size() - pos < 11)
            return base::fail(QStringLiteral("FLV: truncated tag header at offset %1").arg(pos));
        const quint8 type = quint8(data[pos]) & 0x1F;
        const quint32 size = be(data, pos + 1, 3);
        // The fourth byte is the highest: 00 00 10 followed by 01 gives 0x01000010.
        const quint32 timestamp = be(data, pos + 4, 3) | (quint32(quint8(data[pos + 7])) << 24);
        // 15 is the 11-byte tag header plus the 4-byte size after the body.
        if (quint64(size) + 15 > quint64(data.size() - pos))
            return base::fail(QStringLiteral("FLV: tag of %1 bytes at offset %2 runs past the end").arg(size).arg(pos));
        // Other types are stepped over. The body is copied, so tags outlive the input.
        if (type == rtmp::FlvTag::Audio || type == rtmp::FlvTag::Video || type == rtmp::FlvTag::Script)
            tags.append({rtmp::FlvTag::Type(type), timestamp, data.sliced(pos + 11, size).toByteArray()});
        pos += 11 + qsizetype(size) + 4;
    }
    return tags;
}

base::Expected<QList<rtmp::FlvTag>> FlvFile::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return base::fail(QStringLiteral("FLV: cannot open %1: %2").arg(path, f.errorString()));
    return parse(f.readAll());
}
