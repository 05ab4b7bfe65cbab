/*
 * Converts between one block of bytes and a list of FLV tags. split() walks the block by offset,
 * checks each header and payload against the bytes that remain, and moves the tag times by one
 * common shift; join() writes the same layout but leaves the times as they are. Neither keeps
 * state between calls.
 */
#include "Aggregate.h"

namespace rtmp {

namespace {
constexpr qsizetype kTagHeader = 11;
constexpr qsizetype kBackPointer = 4;

quint32 be24(QByteArrayView d, qsizetype at)
{
    return (quint32(quint8(d[at])) << 16) | (quint32(quint8(d[at + 1])) << 8) | quint8(d[at + 2]);
}
void putBe24(QByteArray &o, quint32 v)
{
    o.append(char(v >> 16));
    o.append(char(v >> 8));
    o.append(char(v));
}
} // namespace

base::Expected<QList<FlvTag>> Aggregate::split(QByteArrayView p, quint32 timestamp)
{
    QList<FlvTag> tags;
    qsizetype at = 0;
    qint64 shift = 0;
    while (at < p.size()) {
        if (p.size() - at < kTagHeader)
            return base::fail(QStringLiteral("aggregate message: a tag header cut short at offset %1").arg(at));
        const quint8 type = quint8(p[at]) & 0x1f;
        const quint32 size = be24(p, at + 1);
        // The low 24 bits come first and the top byte after them: 00 03 E8 01 gives 0x010003E8.
        const quint32 ts = be24(p, at + 4) | (quint32(quint8(p[at + 7])) << 24);
        if (p.size() - at - kTagHeader < qsizetype(size))
            return base::fail(QStringLiteral("aggregate message: a tag of %1 bytes at offset %2 runs past the end")
                                  .arg(size).arg(at));
        // Set by the first tag even if its type is dropped below. With a message time of 5000 and
        // a first tag at 1200 the shift is 3800, so a tag at 1240 comes out at 5040.
        if (tags.isEmpty() && at == 0)
            shift = qint64(timestamp) - qint64(ts);
        if (type == FlvTag::Audio || type == FlvTag::Video || type == FlvTag::Script)
            tags.append(FlvTag{FlvTag::Type(type), quint32(qint64(ts) + shift), p.sliced(at + kTagHeader, size).toByteArray()});
        // May step past the end when the last size field is absent; the loop condition then ends
        // the walk.
        at += kTagHeader + qsizetype(size) + kBackPointer;
    }
    return tags;
}

QByteArray Aggregate::join(const QList<FlvTag> &tags)
{
    QByteArray out;
    for (const FlvTag &t : tags) {
        out.append(char(t.type));
        putBe24(out, quint32(t.data.size()));
        putBe24(out, t.timestamp & 0xffffff);
        out.append(char(t.timestamp >> 24));
        putBe24(out, 0);
        out.append(t.data);
        // Counts header and payload but not this field itself: 5 bytes of data give 16.
        const quint32 back = quint32(t.data.size() + kTagHeader);
        out.append(char(back >> 24));
        putBe24(out, back & 0xffffff);
    }
    return out;
}

} // namespace rtmp
