/*
 * Turns each message into a header chunk and as many continuation chunks as its payload needs. The
 * header is chosen by comparing the message with the state kept for its chunk stream, and that
 * state is then replaced, so messages must be encoded in the order in which they are sent.
 */
#include "ChunkEncoder.h"

namespace rtmp {

namespace {
void be24(QByteArray &out, quint32 v)
{
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
}
void be32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24));
    be24(out, v & 0xffffff);
}
constexpr quint32 kExtended = 0xFFFFFF;
} // namespace

void ChunkEncoder::writeBasicHeader(QByteArray &out, quint8 fmt, quint32 csid)
{
    // Values 0 and 1 in the low six bits mark the two longer forms, so the one-byte form starts at
    // 2. The three-byte form puts the low byte first: 400 gives 336, written as 0x50 0x01.
    if (csid >= 2 && csid <= 63) {
        out.append(char((fmt << 6) | csid));
    } else if (csid >= 64 && csid <= 319) {
        out.append(char(fmt << 6));
        out.append(char(csid - 64));
    } else {
        const quint32 v = csid - 64;
        out.append(char((fmt << 6) | 1));
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    }
}

void ChunkEncoder::encode(const Message &m, QByteArray &out)
{
    auto it = m_streams.find(m.csid);
    const quint32 length = quint32(m.payload.size());
    quint8 fmt = 0;
    quint32 field = m.timestamp;
    StreamState st;
    // A delta cannot be negative, so a time that goes back needs a full header, as does a change
    // of message stream.
    if (it != m_streams.end() && it->streamId == m.streamId && m.timestamp >= it->timestamp) {
        st = *it;
        const quint32 delta = m.timestamp - st.timestamp;
        field = delta;
        // Equal messages at 1000, 1020 and 1040 get types 0, 2 (delta 20) and 3.
        if (st.type != m.type || st.length != length)
            fmt = 1;
        else if (st.hasDelta && delta == st.delta)
            fmt = 3;
        else
            fmt = 2;
        st.delta = delta;
        st.hasDelta = true;
    } else {
        // After a full header a receiver may take the absolute time as the delta, so the next
        // message must spell its delta out before type 3 can be used.
        st.hasDelta = false;
        st.delta = 0;
    }
    st.type = m.type;
    st.length = length;
    st.streamId = m.streamId;
    st.timestamp = m.timestamp;
    m_streams.insert(m.csid, st);

    const bool extended = field >= kExtended;
    // Only an estimate to limit reallocation. The chunk size must be at least 1, for this division
    // and for the loop below to advance.
    out.reserve(out.size() + length + 16 + (length / m_chunkSize) * 8);
    writeBasicHeader(out, fmt, m.csid);
    if (fmt <= 2)
        be24(out, extended ? kExtended : field);
    if (fmt <= 1) {
        be24(out, length);
        out.append(char(m.type));
    }
    if (fmt == 0) {
        // The stream id goes low byte first, unlike the other header fields.
        out.append(char(m.streamId));
        out.append(char(m.streamId >> 8));
        out.append(char(m.streamId >> 16));
        out.append(char(m.streamId >> 24));
    }
    if (extended)
        be32(out, field);
    quint32 sent = 0;
    // 300 bytes at chunk size 128 go out as 128, 128 and 44. An empty payload still passes once,
    // leaving just its header.
    while (true) {
        const quint32 n = qMin(m_chunkSize, length - sent);
        out.append(m.payload.constData() + sent, n);
        sent += n;
        if (sent >= length)
            break;
        writeBasicHeader(out, 3, m.csid);
        if (extended)
            be32(out, field);
    }
}

} // namespace rtmp
