#include "ChunkDecoder.h"

namespace rtmp {

namespace {
quint32 be24(QByteArrayView d, qsizetype at)
{
    return (quint32(quint8(d[at])) << 16) | (quint32(quint8(d[at + 1])) << 8) | quint8(d[at + 2]);
}
quint32 be32(QByteArrayView d, qsizetype at)
{
    return (quint32(quint8(d[at])) << 24) | be24(d, at + 1);
}
quint32 le32(QByteArrayView d, qsizetype at)
{
    return quint32(quint8(d[at])) | (quint32(quint8(d[at + 1])) << 8) | (quint32(quint8(d[at + 2])) << 16)
        | (quint32(quint8(d[at + 3])) << 24);
}
constexpr quint32 kExtended = 0xFFFFFF;
} // namespace

ChunkDecoder::Step ChunkDecoder::fail(const QString &message, qsizetype offset)
{
    Step s;
    s.result = Result::Error;
    s.error = QStringLiteral("RTMP chunk stream: %1 at byte %2").arg(message).arg(m_total + quint64(offset));
    return s;
}

ChunkDecoder::Step ChunkDecoder::decode(QByteArrayView data)
{
    qsizetype from = 0;
    if (!m_head.isEmpty()) {
        // A header begun in an earlier call: completed from the start of this
        // data (a header is at most kMaxHeader bytes).
        const qsizetype before = m_head.size();
        const qsizetype added = qMin(data.size(), kMaxHeader - before);
        m_head.append(data.first(added));
        m_total -= quint64(before); // counted when they were kept
        Step s = decodeSome(m_head);
        if (s.result == Result::Error) {
            m_head.clear();
            return s;
        }
        if (s.used < before) {
            // Still short of a whole header: all of this data is kept.
            m_total += quint64(before + added);
            s.used = added;
            return s;
        }
        const qsizetype taken = s.used - before;
        m_head.clear();
        if (s.result == Result::Message) {
            s.used = taken;
            return s;
        }
        from = taken;
    }
    Step s = decodeSome(data.sliced(from));
    if (s.result == Result::NeedMore && from + s.used < data.size()) {
        // The start of a header: kept here, so the caller keeps nothing.
        m_head = data.sliced(from + s.used).toByteArray();
        m_total += quint64(m_head.size());
        s.used = data.size() - from;
    }
    s.used += from;
    return s;
}

ChunkDecoder::Step ChunkDecoder::decodeSome(QByteArrayView data)
{
    Step step;
    qsizetype pos = 0;
    while (pos < data.size()) {
        if (m_chunkLeft > 0) {
            // The rest of a chunk whose header came earlier.
            auto it = m_streams.find(m_chunkCsid);
            const quint32 n = quint32(qMin<qsizetype>(m_chunkLeft, data.size() - pos));
            it->partial.append(data.sliced(pos, n));
            m_held += n;
            m_chunkLeft -= n;
            pos += n;
            if (m_chunkLeft > 0)
                break;
            if (quint32(it->partial.size()) == it->length) {
                finish(m_chunkCsid, *it, step, pos);
                return step;
            }
            continue;
        }
        qsizetype p = pos;
        const quint8 b0 = quint8(data[p++]);
        const quint8 fmt = b0 >> 6;
        quint32 csid = b0 & 0x3f;
        if (csid == 0) {
            if (data.size() - p < 1)
                break;
            csid = 64 + quint8(data[p++]);
        } else if (csid == 1) {
            if (data.size() - p < 2)
                break;
            csid = 64 + quint8(data[p]) + 256u * quint8(data[p + 1]);
            p += 2;
        }
        static const int kHeaderLen[4] = {11, 7, 3, 0};
        if (data.size() - p < kHeaderLen[fmt])
            break;

        auto it = m_streams.find(csid);
        const bool known = it != m_streams.end() && it->seen;
        if (!known && fmt >= 2)
            return fail(QStringLiteral("chunk stream %1 opens with a type-%2 header").arg(csid).arg(fmt), pos);
        StreamState cur = known ? *it : StreamState{};

        quint32 tsField = 0;
        quint32 length = cur.length;
        quint8 type = cur.type;
        quint32 streamId = cur.streamId;
        if (fmt <= 2)
            tsField = be24(data, p);
        if (fmt <= 1) {
            length = be24(data, p + 3);
            type = quint8(data[p + 6]);
        }
        if (fmt == 0)
            streamId = le32(data, p + 7);
        p += kHeaderLen[fmt];

        // A length is checked before anything of its message is kept.
        if (fmt <= 1) {
            if (length > m_maxLength)
                return fail(QStringLiteral("message of %1 bytes on chunk stream %2 exceeds the limit of %3")
                                .arg(length).arg(csid).arg(m_maxLength), pos);
            if (cur.inProgress && length != cur.length)
                return fail(QStringLiteral("message length on chunk stream %1 changed from %2 to %3 in mid-message")
                                .arg(csid).arg(cur.length).arg(length), pos);
        }

        bool extended = fmt <= 2 ? tsField == kExtended : cur.extended;
        quint32 extValue = cur.extendedValue;
        if (extended) {
            if (fmt == 3 && cur.inProgress) {
                // Continuation: the extended field is repeated, unless the peer leaves it out.
                if (data.size() - p < 4)
                    break;
                if (be32(data, p) == cur.extendedValue)
                    p += 4;
            } else {
                if (data.size() - p < 4)
                    break;
                extValue = be32(data, p);
                p += 4;
            }
        }

        const quint32 have = cur.inProgress ? quint32(cur.partial.size()) : 0;
        const quint32 chunkLen = qMin(m_chunkSize, length - have);

        if (m_held + chunkLen > m_maxHeld)
            return fail(QStringLiteral("unfinished messages would hold more than %1 bytes (chunk stream %2 adds %3 to %4)")
                            .arg(m_maxHeld).arg(csid).arg(chunkLen).arg(m_held), pos);

        // The whole header is here: commit it, and take as much of the chunk
        // as has arrived (the rest comes first in the next call). The table's
        // copy lets go of the payload so far, so that appending does not copy it.
        if (known)
            it->partial = QByteArray();
        if (!cur.inProgress) {
            const quint32 field = extended ? extValue : tsField;
            if (fmt == 0) {
                // A type-3 message after it repeats its timestamp as the delta.
                cur.timestamp = field;
                cur.delta = field;
            } else if (fmt == 3) {
                cur.timestamp += extended ? extValue : cur.delta;
            } else {
                cur.timestamp = known ? cur.timestamp + field : field;
                cur.delta = field;
            }
            cur.inProgress = true;
            cur.partial.clear();
        }
        if (fmt <= 2) {
            cur.extended = extended;
            cur.extendedValue = extValue;
        }
        cur.seen = true;
        cur.type = type;
        cur.length = length;
        cur.streamId = streamId;
        const quint32 here = quint32(qMin<qsizetype>(chunkLen, data.size() - p));
        cur.partial.append(data.sliced(p, here));
        m_held += here;
        p += here;
        pos = p;
        if (here < chunkLen) {
            m_chunkCsid = csid;
            m_chunkLeft = chunkLen - here;
            m_streams.insert(csid, std::move(cur));
            break;
        }

        StreamState &kept = (m_streams[csid] = std::move(cur));
        if (quint32(kept.partial.size()) == kept.length) {
            finish(csid, kept, step, pos);
            return step;
        }
    }
    m_total += quint64(pos);
    step.used = pos;
    return step;
}

// A message of chunk stream `csid` is complete in `cur` (its entry in the
// table): hands it out in `step`, or an error. Control messages that the
// decoder applies itself are applied here.
void ChunkDecoder::finish(quint32 csid, StreamState &cur, Step &step, qsizetype pos)
{
    Message m;
    m.csid = csid;
    m.type = cur.type;
    m.timestamp = cur.timestamp;
    m.streamId = cur.streamId;
    m.payload = std::move(cur.partial);
    m_held -= quint64(m.payload.size());
    cur.partial = QByteArray();
    cur.inProgress = false;
    if (m.type == msg::SetChunkSize) {
        if (m.payload.size() < 4) {
            step = fail(QStringLiteral("short Set Chunk Size"), pos);
            return;
        }
        const quint32 size = be32(m.payload, 0) & 0x7fffffff;
        if (size < 1) {
            step = fail(QStringLiteral("chunk size 0"), pos);
            return;
        }
        m_chunkSize = size;
    } else if (m.type == msg::Abort && m.payload.size() >= 4) {
        auto a = m_streams.find(be32(m.payload, 0));
        if (a != m_streams.end()) {
            m_held -= quint64(a->partial.size());
            a->partial.clear();
            a->inProgress = false;
        }
    }
    m_total += quint64(pos);
    step.result = Result::Message;
    step.used = pos;
    step.message = std::move(m);
}

QString Message::toString() const
{
    return QStringLiteral("csid=%1 type=%2 ts=%3 stream=%4 bytes=%5")
        .arg(csid).arg(type).arg(timestamp).arg(streamId).arg(payload.size());
}

} // namespace rtmp
