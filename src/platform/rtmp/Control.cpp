/*
 * Builds and parses the payloads of RTMP control messages, whose numbers are big-endian. The
 * builders share control() for the plain 32-bit form, while user control events have their own
 * layout; the two readers check the length before touching a byte and return an error for short
 * payloads.
 */
#include "Control.h"

namespace rtmp {

namespace {
void putBe16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v));
}
void putBe32(QByteArray &out, quint32 v)
{
    putBe16(out, quint16(v >> 16));
    putBe16(out, quint16(v));
}
// Does no bounds check: the caller must ensure four bytes from at. The quint8 casts stop bytes
// from 0x80 up being sign-extended.
quint32 be32(const QByteArray &d, qsizetype at)
{
    return (quint32(quint8(d[at])) << 24) | (quint32(quint8(d[at + 1])) << 16) | (quint32(quint8(d[at + 2])) << 8)
        | quint8(d[at + 3]);
}
Message control(quint8 type, quint32 value)
{
    Message m;
    m.csid = 2;
    m.type = type;
    putBe32(m.payload, value);
    return m;
}
} // namespace

QString UserControl::toString() const
{
    return QStringLiteral("event=%1 value=%2 extra=%3").arg(event).arg(value).arg(extra);
}

Message Control::setChunkSize(quint32 size)
{
    // The top bit of this field must be zero, so the size is cut to 31 bits.
    return control(msg::SetChunkSize, size & 0x7fffffff);
}

Message Control::abort(quint32 csid)
{
    return control(msg::Abort, csid);
}

Message Control::acknowledgement(quint32 bytesReceived)
{
    return control(msg::Acknowledgement, bytesReceived);
}

Message Control::windowAckSize(quint32 size)
{
    return control(msg::WindowAckSize, size);
}

Message Control::peerBandwidth(quint32 size, LimitType limit)
{
    Message m = control(msg::SetPeerBandwidth, size);
    m.payload.append(char(limit));
    return m;
}

Message Control::userControl(const UserControl &e)
{
    Message m;
    m.csid = 2;
    m.type = msg::UserControl;
    putBe16(m.payload, e.event);
    putBe32(m.payload, e.value);
    if (e.event == msg::SetBufferLength)
        putBe32(m.payload, e.extra);
    return m;
}

base::Expected<quint32> Control::readValue(const Message &m)
{
    // Longer payloads are accepted and the rest ignored, such as the limit byte that
    // peerBandwidth() appends.
    if (m.payload.size() < 4)
        return base::fail(QStringLiteral("RTMP control message type %1: %2 bytes, expected at least 4")
                              .arg(m.type).arg(m.payload.size()));
    return be32(m.payload, 0);
}

base::Expected<UserControl> Control::readUserControl(const Message &m)
{
    const QByteArray &p = m.payload;
    // Two bytes of event and four of value make 6; the buffer length event adds four more, hence
    // 10 below.
    if (p.size() < 6)
        return base::fail(QStringLiteral("RTMP user control message: %1 bytes, expected at least 6").arg(p.size()));
    UserControl e;
    e.event = quint16((quint8(p[0]) << 8) | quint8(p[1]));
    e.value = be32(p, 2);
    if (e.event == msg::SetBufferLength) {
        if (p.size() < 10)
            return base::fail(QStringLiteral("RTMP user control message: buffer length event of %1 bytes, expected 10")
                                  .arg(p.size()));
        e.extra = be32(p, 6);
    }
    return e;
}

} // namespace rtmp
