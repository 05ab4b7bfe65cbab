/*
 * Converts shared-object messages to bytes and back. encode() writes a header of name, version,
 * flags and a reserved field, then frames each event with a type byte and a four-byte length.
 * decode() reads the same layout through a Cursor and hands each event body to readEvent() in a
 * Cursor of its own, limited to that length. A failed read returns false and leaves its reason in
 * the Cursor's error, which decode() turns into the returned failure.
 */
#include "SoMessage.h"

#include "AmfValues.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"

namespace rtmp {

namespace {
constexpr quint32 kPersistentFlag = 2;

void putBe16(QByteArray &out, quint16 v)
{
    // High byte first: 0x0113 is written as 01 13.
    out.append(char(v >> 8));
    out.append(char(v));
}
void putBe32(QByteArray &out, quint32 v)
{
    putBe16(out, quint16(v >> 16));
    putBe16(out, quint16(v));
}
void putText(QByteArray &out, const QString &s)
{
    // The prefix is 16 bits wide and counts UTF-8 bytes, not characters, so the text is cut at
    // 65535 bytes to keep the two in agreement.
    const QByteArray u = s.toUtf8().left(0xffff);
    putBe16(out, quint16(u.size()));
    out.append(u);
}
void putValue(QByteArray &out, const amf::Value &v, bool amf3)
{
    if (amf3)
        out.append(amf::encodeAmf3(v));
    else
        AmfValues::encodeOne(out, v, false);
}

// Reads within one bounded span; every read checks what is left.
struct Cursor {
    QByteArrayView d;
    qsizetype pos = 0;
    qsizetype base = 0; // offset of d in the payload, for messages
    QString error;

    bool need(qsizetype n, const char *what)
    {
        if (d.size() - pos >= n)
            return true;
        // Adding base turns a position within an event body into one within the payload: position
        // 4 in a body that starts at 30 is reported as 34.
        error = QStringLiteral("%1 needs %2 bytes, %3 left at offset %4")
                    .arg(QLatin1String(what)).arg(n).arg(d.size() - pos).arg(base + pos);
        return false;
    }
    bool u8(quint8 *v, const char *what)
    {
        if (!need(1, what))
            return false;
        *v = quint8(d[pos++]);
        return true;
    }
    bool u32(quint32 *v, const char *what)
    {
        if (!need(4, what))
            return false;
        *v = (quint32(quint8(d[pos])) << 24) | (quint32(quint8(d[pos + 1])) << 16)
            | (quint32(quint8(d[pos + 2])) << 8) | quint8(d[pos + 3]);
        pos += 4;
        return true;
    }
    bool text(QString *s, const char *what)
    {
        if (!need(2, what))
            return false;
        // Bytes 01 02 give 258. The cast to quint8 matters where char is signed, as a byte of 0x80
        // or more would otherwise turn negative.
        const qsizetype n = (quint8(d[pos]) << 8) | quint8(d[pos + 1]);
        pos += 2;
        if (!need(n, what))
            return false;
        *s = QString::fromUtf8(d.sliced(pos, n));
        pos += n;
        return true;
    }
    bool value(amf::Value *v, bool amf3, const char *what)
    {
        qsizetype used = 0;
        auto r = amf3 ? amf::decodeAmf3(d.sliced(pos), &used) : AmfValues::decodeOne(d.sliced(pos), &used);
        // A value that used no bytes counts as an error: the loops in readEvent() run until the
        // end of the body and would never get there without progress.
        if (!r || used <= 0) {
            error = QStringLiteral("%1 at offset %2: %3").arg(QLatin1String(what)).arg(base + pos)
                        .arg(r ? QStringLiteral("empty value") : r.error());
            return false;
        }
        *v = std::move(*r);
        pos += used;
        return true;
    }
    bool atEnd() const { return pos >= d.size(); }
};

bool readEvent(quint8 type, Cursor &c, bool amf3, QList<SoEvent> &out)
{
    SoEvent e;
    e.type = type;
    switch (type) {
    case SoEvent::Use:
    case SoEvent::Release:
    case SoEvent::Clear:
    case SoEvent::UseSuccess:
        // These events carry no data; bytes found in the body are left unread, and decode() steps
        // over them by the length.
        out.append(e);
        return true;
    case SoEvent::Success:
    case SoEvent::Remove:
    case SoEvent::RequestRemove:
        if (!c.text(&e.name, "slot name"))
            return false;
        out.append(e);
        return true;
    case SoEvent::Change:
    case SoEvent::RequestChange:
        // One event may carry several slots.
        do {
            // At least one name and value must be present, so an empty body is an error. Each
            // round overwrites e and appends a copy, so a body with three slots gives three
            // events.
            if (!c.text(&e.name, "slot name") || !c.value(&e.value, amf3, "slot value"))
                return false;
            out.append(e);
        } while (!c.atEnd());
        return true;
    case SoEvent::SendMessage: {
        amf::Value handler;
        if (!c.value(&handler, amf3, "handler name"))
            return false;
        if (!handler.isString()) {
            c.error = QStringLiteral("handler name is not a text");
            return false;
        }
        e.name = handler.toString();
        while (!c.atEnd()) {
            amf::Value a;
            if (!c.value(&a, amf3, "message argument"))
                return false;
            e.args.append(std::move(a));
        }
        out.append(e);
        return true;
    }
    case SoEvent::Status: {
        QString level;
        if (!c.text(&e.name, "status code"))
            return false;
        // The level may be missing; the event then carries an empty text.
        if (!c.atEnd() && !c.text(&level, "status level"))
            return false;
        e.value = level;
        out.append(e);
        return true;
    }
    default:
        // Nothing is appended, yet the result is success, so decode() goes on with the next event.
        return true; // unknown: skipped by its length
    }
}
} // namespace

QString SoEvent::toString() const
{
    QString s = QStringLiteral("event %1").arg(type);
    if (!name.isEmpty())
        s += QLatin1Char(' ') + name;
    if (!value.isUndefined())
        s += QLatin1Char('=') + value.debugString();
    for (const amf::Value &a : args)
        s += QLatin1Char(' ') + a.debugString();
    return s;
}

QByteArray SoMessage::encode(bool amf3) const
{
    QByteArray out;
    if (amf3)
        out.append('\0');
    putText(out, name);
    putBe32(out, version);
    putBe32(out, persistent ? kPersistentFlag : 0);
    // A reserved field; decode() reads it and discards the value.
    putBe32(out, 0);
    for (const SoEvent &e : events) {
        // The body is built apart because its length has to be written before it.
        QByteArray body;
        switch (e.type) {
        case SoEvent::Success:
        case SoEvent::Remove:
        case SoEvent::RequestRemove:
            putText(body, e.name);
            break;
        case SoEvent::Change:
        case SoEvent::RequestChange:
            putText(body, e.name);
            putValue(body, e.value, amf3);
            break;
        case SoEvent::SendMessage:
            putValue(body, amf::Value(e.name), amf3);
            for (const amf::Value &a : e.args)
                putValue(body, a, amf3);
            break;
        case SoEvent::Status:
            putText(body, e.name);
            putText(body, e.value.toString());
            break;
        // Events without data keep an empty body, so Use becomes the five bytes 01 00 00 00 00.
        default:
            break;
        }
        out.append(char(e.type));
        putBe32(out, quint32(body.size()));
        out.append(body);
    }
    return out;
}

Message SoMessage::toMessage(bool amf3, quint32 csid) const
{
    Message m;
    m.csid = csid;
    // The type must match the form that encode() writes, since decode() picks its value reader
    // from it.
    m.type = amf3 ? msg::SharedObjectAmf3 : msg::SharedObjectAmf0;
    m.payload = encode(amf3);
    return m;
}

base::Expected<SoMessage> SoMessage::decode(const Message &m)
{
    if (m.type != msg::SharedObjectAmf0 && m.type != msg::SharedObjectAmf3)
        return base::fail(QStringLiteral("RTMP message type %1 is not a shared-object message").arg(m.type));
    return decode(m.payload, m.type == msg::SharedObjectAmf3);
}

base::Expected<SoMessage> SoMessage::decode(QByteArrayView payload, bool amf3)
{
    Cursor c{payload, 0, 0, {}};
    SoMessage so;
    auto failed = [&c]() { return base::fail(QStringLiteral("RTMP shared-object message: ") + c.error); };
    if (amf3 && !payload.isEmpty() && payload[0] == '\0')
        c.pos = 1;
    quint32 flags = 0, reserved = 0;
    // The fields are read in wire order, and the first one that fails stops the chain, so the
    // error names that field.
    if (!c.text(&so.name, "object name") || !c.u32(&so.version, "version") || !c.u32(&flags, "flags")
        || !c.u32(&reserved, "reserved field"))
        return failed();
    // Other flag bits are ignored.
    so.persistent = (flags & kPersistentFlag) != 0;
    while (!c.atEnd()) {
        quint8 type = 0;
        quint32 length = 0;
        // Kept so that an error can point to the event's type byte after the cursor has moved on.
        const qsizetype at = c.pos;
        if (!c.u8(&type, "event type") || !c.u32(&length, "event length"))
            return failed();
        // sliced() below requires the whole range to exist, so a length beyond the payload has to
        // be refused first.
        if (!c.need(qsizetype(length), "event body"))
            return failed();
        // The body gets only its own bytes, so a bad value inside it cannot read into the next
        // event.
        Cursor body{c.d.sliced(c.pos, length), 0, c.pos, {}};
        if (!readEvent(type, body, amf3, so.events))
            return base::fail(QStringLiteral("RTMP shared-object message: event %1 at offset %2: %3")
                                  .arg(type).arg(at).arg(body.error));
        // Moves by the declared length, not by what readEvent() used, which keeps the framing in
        // step for unknown or partly read events.
        c.pos += length;
    }
    return so;
}

QString SoMessage::toString() const
{
    QStringList parts;
    for (const SoEvent &e : events)
        parts << e.toString();
    return QStringLiteral("%1 v%2%3 [%4]").arg(name).arg(version).arg(persistent ? QStringLiteral(" persistent") : QString(),
                                                                       parts.join(QStringLiteral("; ")));
}

} // namespace rtmp
