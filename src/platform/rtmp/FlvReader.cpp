#include "FlvReader.h"

#include <QtEndian>

namespace rtmp {

base::Expected<QList<FlvTag>> FlvReader::feed(QByteArrayView bytes)
{
    m_pending.append(bytes.data(), bytes.size());
    QList<FlvTag> out;
    qsizetype pos = 0;
    const auto *base = reinterpret_cast<const uchar *>(m_pending.constData());
    auto fail = [&](const QString &what) { return base::fail(QStringLiteral("FLV: %1 at offset %2").arg(what).arg(m_offset + pos)); };
    while (true) {
        const qsizetype left = m_pending.size() - pos;
        if (m_state == State::Header) {
            if (left < 9)
                break;
            if (!m_pending.mid(pos, 3).startsWith("FLV"))
                return fail(QStringLiteral("no FLV signature"));
            if (base[pos + 3] != 1)
                return fail(QStringLiteral("version %1 is not 1").arg(base[pos + 3]));
            const quint32 dataOffset = qFromBigEndian<quint32>(base + pos + 5);
            if (dataOffset < 9 || dataOffset > 1024)
                return fail(QStringLiteral("data offset %1 out of range").arg(dataOffset));
            m_skip = qint64(dataOffset) - 9 + 4; // the rest of the header, then PreviousTagSize0
            pos += 9;
            m_state = State::Skip;
            continue;
        }
        if (m_state == State::Skip) {
            const qsizetype n = qsizetype(qMin<qint64>(m_skip, left));
            pos += n;
            m_skip -= n;
            if (m_skip > 0)
                break;
            m_state = State::Tags;
            continue;
        }
        if (left < 11)
            break;
        const uchar *p = base + pos;
        const quint8 type = p[0] & 0x1f;
        const qsizetype size = (qsizetype(p[1]) << 16) | (p[2] << 8) | p[3];
        if (type != FlvTag::Audio && type != FlvTag::Video && type != FlvTag::Script)
            return fail(QStringLiteral("unknown tag type %1").arg(type));
        if (size > m_max)
            return fail(QStringLiteral("tag of %1 bytes over the limit of %2").arg(size).arg(m_max));
        if (left < 11 + size + 4)
            break;
        FlvTag tag;
        tag.type = FlvTag::Type(type);
        tag.timestamp = (quint32(p[7]) << 24) | (quint32(p[4]) << 16) | (quint32(p[5]) << 8) | p[6];
        tag.data = QByteArray(reinterpret_cast<const char *>(p + 11), size);
        out.append(std::move(tag));
        pos += 11 + size + 4;
    }
    m_pending.remove(0, pos);
    m_offset += pos;
    return out;
}

} // namespace rtmp
