/*
 * Builds and parses the packets of a remote call in both directions. The encoders fill an
 * amf::Value record, write it as AMF3 behind a switch byte and wrap it with packet(). The decoders
 * share firstMessage(), which walks the packet with a PacketCursor, skips its headers and returns
 * the first message with its body decoded. They then go by the body's class name, and
 * decodeAnswer() falls back on the message target. Malformed packets come back as an error text
 * rather than a partial result.
 */
#include "RemotingEnvelope.h"

#include "amf/Amf0Reader.h"
#include "amf/Amf3Writer.h"

#include <QtEndian>

namespace remoting {

namespace {

// A length field with this value gives no size: a header's end is then found by decoding its
// value, and a message body runs to the end of the data.
constexpr quint32 kUnknownLength = 0xFFFFFFFFu;

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

// The prefix counts UTF-8 bytes, not characters: é goes out as 00 02 C3 A9. Text is cut at 65535
// bytes because a longer count would not fit the 16-bit prefix.
void putUtf(QByteArray &out, const QString &s)
{
    const QByteArray b = s.toUtf8().left(0xFFFF);
    putU16(out, quint16(b.size()));
    out += b;
}

// One packet (version 3) with no headers and one message.
QByteArray packet(const QString &target, const QString &response, const QByteArray &body)
{
    QByteArray out;
    putU16(out, 3);
    putU16(out, 0);
    putU16(out, 1);
    putUtf(out, target);
    putUtf(out, response);
    putU32(out, quint32(body.size()));
    out += body;
    return out;
}

// Bounds-checked big-endian reads over the packet; a short read fails and
// leaves the position unchanged.
class PacketCursor {
public:
    explicit PacketCursor(QByteArrayView data) : m_data(data) {}
    qsizetype pos() const { return m_pos; }
    // Does no bounds check; callers pass 0 or the position plus the bytes a decoder has just used.
    void skipTo(qsizetype pos) { m_pos = pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    QByteArrayView rest() const { return m_data.sliced(m_pos); }

    bool u8(quint8 *v) { return number(v); }
    bool u16(quint16 *v) { return number(v); }
    bool u32(quint32 *v) { return number(v); }
    bool take(qsizetype n, QByteArrayView *out)
    {
        if (n < 0 || remaining() < n)
            return false;
        *out = m_data.sliced(m_pos, n);
        m_pos += n;
        return true;
    }
    bool utf(QString *s)
    {
        quint16 n = 0;
        QByteArrayView v;
        // Reading the length moves the position even when the text behind it is cut short, so the
        // start is kept to go back to.
        const qsizetype start = m_pos;
        if (!u16(&n) || !take(n, &v)) {
            m_pos = start;
            return false;
        }
        *s = QString::fromUtf8(v);
        return true;
    }

private:
    template <typename T>
    bool number(T *v)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        *v = qFromBigEndian<T>(m_data.data() + m_pos);
        m_pos += sizeof(T);
        return true;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

QByteArray amf3Switched(const amf::Value &v)
{
    QByteArray body(1, char(0x11));
    body += amf::encodeAmf3(v);
    return body;
}

struct Message {
    QString target;
    QString response;
    amf::Value body;
};

// Messages after the first are not read, nor are bytes left over behind it. The what argument only
// names the side, request or answer, in error texts.
base::Expected<Message> firstMessage(QByteArrayView data, const char *what)
{
    PacketCursor in(data);
    // Reads the position at the moment of failure; as failed reads do not move it, the offset is
    // where the missing field or bytes should begin.
    auto bad = [&](const QString &why) {
        return base::fail(QStringLiteral("remoting %1: %2 at offset %3").arg(QLatin1String(what), why).arg(in.pos()));
    };
    quint16 version = 0, headers = 0;
    if (!in.u16(&version))
        return bad(QStringLiteral("packet too short for its version"));
    if (version != 0 && version != 3) {
        // The version has been read by now, so the offset would be 2; going back makes it point at
        // the version itself.
        in.skipTo(0);
        return bad(QStringLiteral("unknown packet version %1").arg(version));
    }
    if (!in.u16(&headers))
        return bad(QStringLiteral("packet too short for its header count"));
    for (int i = 0; i < headers; ++i) {
        QString name;
        quint8 mustUnderstand = 0;
        quint32 length = 0;
        if (!in.utf(&name) || !in.u8(&mustUnderstand) || !in.u32(&length))
            return bad(QStringLiteral("header %1 truncated").arg(i));
        if (length == kUnknownLength) {
            qsizetype used = 0;
            auto v = amf::decodeAmf0(in.rest(), &used);
            if (!v)
                return bad(QStringLiteral("header \"%1\": %2").arg(name, v.error()));
            in.skipTo(in.pos() + used);
        } else {
            QByteArrayView skip;
            if (!in.take(qsizetype(length), &skip))
                return bad(QStringLiteral("header \"%1\" declares %2 bytes, %3 left").arg(name).arg(length).arg(in.remaining()));
        }
    }
    quint16 messages = 0;
    if (!in.u16(&messages))
        return bad(QStringLiteral("packet too short for its message count"));
    if (messages == 0)
        return bad(QStringLiteral("packet holds no message"));
    Message m;
    quint32 length = 0;
    if (!in.utf(&m.target) || !in.utf(&m.response) || !in.u32(&length))
        return bad(QStringLiteral("message head truncated"));
    QByteArrayView body;
    if (length == kUnknownLength)
        body = in.rest();
    else if (!in.take(qsizetype(length), &body))
        return bad(QStringLiteral("message declares %1 bytes, %2 left").arg(length).arg(in.remaining()));
    // take() has moved past the body while rest() has not, so only a declared length is
    // subtracted: a 20-byte body that ends at 50 began at 30.
    const qsizetype bodyAt = length == kUnknownLength ? in.pos() : in.pos() - qsizetype(length);
    auto v = amf::decodeAmf0(body);
    if (!v)
        return base::fail(QStringLiteral("remoting %1: message body at offset %2: %3")
                              .arg(QLatin1String(what)).arg(bodyAt).arg(v.error()));
    m.body = std::move(v).value();
    return m;
}

// Compares only the end of the name, so the class is accepted with or without its package prefix.
bool isMessageClass(const amf::Value &v, const char *suffix)
{
    return v.isRecord() && v.className().endsWith(QLatin1String(suffix));
}

amf::Value answerHeaders()
{
    return amf::Value::record({{"DSId", "nil"}});
}

// Sets the fields common to a result and a fault. The correlation id repeats the request's message
// id, which ties the answer to its call; body stays null unless encodeResult() sets it.
amf::Value acknowledge(const RemotingRequest &request, const QString &messageId, const QString &className)
{
    amf::Value m = amf::Value::record(className);
    m.set("body", amf::Value::null());
    m.set("clientId", "nil");
    m.set("correlationId", request.messageId);
    m.set("destination", request.destination);
    m.set("headers", answerHeaders());
    m.set("messageId", messageId);
    m.set("timeToLive", 0);
    m.set("timestamp", 0);
    return m;
}

} // namespace

QByteArray RemotingEnvelope::encodeRequest(const RemotingRequest &request)
{
    amf::Value msg = amf::Value::record(QString::fromLatin1(kRemotingMessage));
    msg.set("body", amf::Value::list(request.arguments));
    msg.set("clientId", amf::Value::null());
    msg.set("destination", request.destination);
    msg.set("headers", amf::Value::record({{"DSEndpoint", request.channelId}, {"DSId", "nil"}}));
    msg.set("messageId", request.messageId);
    msg.set("operation", request.method);
    msg.set("source", request.service);
    msg.set("timeToLive", 0);
    msg.set("timestamp", 0);
    // Must follow the last set(), because the count passed is that of the members present now,
    // nine in all.
    msg.setTraits(false, int(msg.members().size()));

    // The body begins 0A 00 00 00 01 11, then comes the message in AMF3.
    QByteArray body(1, char(0x0A)); // strict array of one element
    putU32(body, 1);
    body += amf3Switched(msg);
    return packet(QStringLiteral("null"), request.responseUri, body);
}

base::Expected<RemotingRequest> RemotingEnvelope::decodeRequest(QByteArrayView data)
{
    auto m = firstMessage(data, "request");
    if (!m)
        return base::fail(m.error());
    // Accepts the message inside a one-element list, as encodeRequest() writes it, or bare.
    amf::Value msg = m->body;
    if (msg.isList() && msg.size() == 1)
        msg = msg.at(0);
    if (!isMessageClass(msg, "RemotingMessage"))
        return base::fail(QStringLiteral("remoting request: body is %1, not a RemotingMessage").arg(msg.debugString().left(200)));
    RemotingRequest r;
    r.destination = msg["destination"].toString();
    r.service = msg["source"].toString();
    r.method = msg["operation"].toString();
    r.messageId = msg["messageId"].toString();
    r.channelId = msg["headers"]["DSEndpoint"].toString();
    r.arguments = msg["body"].unwrapped().items();
    r.responseUri = m->response;
    return r;
}

// A response URI of /7 gives the target /7/onResult.
QByteArray RemotingEnvelope::encodeResult(const RemotingRequest &request, const amf::Value &result, const QString &messageId)
{
    amf::Value ack = acknowledge(request, messageId, QString::fromLatin1(kAcknowledgeMessage));
    ack.set("body", result);
    return packet(request.responseUri + QStringLiteral("/onResult"), QStringLiteral("null"), amf3Switched(ack));
}

QByteArray RemotingEnvelope::encodeFault(const RemotingRequest &request, const RemotingFault &fault, const QString &messageId)
{
    amf::Value err = acknowledge(request, messageId, QString::fromLatin1(kErrorMessage));
    err.set("extendedData", amf::Value::null());
    err.set("faultCode", fault.faultCode);
    err.set("faultDetail", fault.faultDetail);
    err.set("faultString", fault.faultString);
    err.set("rootCause", amf::Value::null());
    return packet(request.responseUri + QStringLiteral("/onStatus"), QStringLiteral("null"), amf3Switched(err));
}

base::Expected<RemotingAnswer> RemotingEnvelope::decodeAnswer(QByteArrayView data)
{
    auto m = firstMessage(data, "answer");
    if (!m)
        return base::fail(m.error());
    amf::Value body = m->body;
    // Unwraps only around a known message class, so a plain /1/onResult answer whose result is a
    // list of one element keeps that list.
    if (body.isList() && body.size() == 1
        && (isMessageClass(body.at(0), "AcknowledgeMessage") || isMessageClass(body.at(0), "ErrorMessage")))
        body = body.at(0);

    RemotingAnswer a;
    // The class is tested before the target, so an ErrorMessage is a fault even when it was sent
    // to an onResult target.
    if (isMessageClass(body, "ErrorMessage")) {
        a.isFault = true;
        a.fault = {body["faultCode"].toString(), body["faultString"].toString(), body["faultDetail"].toString()};
        a.messageId = body["messageId"].toString();
        a.correlationId = body["correlationId"].toString();
        return a;
    }
    if (isMessageClass(body, "AcknowledgeMessage")) {
        a.result = body["body"];
        a.messageId = body["messageId"].toString();
        a.correlationId = body["correlationId"].toString();
        return a;
    }
    if (m->target.endsWith(QLatin1String("/onStatus"))) {
        a.isFault = true;
        // Chooses by whether the key exists, not by its text: an empty faultCode still wins over
        // code.
        const auto pick = [&](const char *k1, const char *k2) {
            return body.contains(QString::fromLatin1(k1)) ? body[k1].toString() : body[k2].toString();
        };
        a.fault = {pick("faultCode", "code"), pick("faultString", "description"), pick("faultDetail", "details")};
        if (a.fault.faultString.isEmpty())
            a.fault.faultString = QStringLiteral("Unknown fault");
        return a;
    }
    // A plain result has no message fields around it, so the whole body is the result and both ids
    // stay empty.
    if (m->target.endsWith(QLatin1String("/onResult"))) {
        a.result = body;
        return a;
    }
    return base::fail(QStringLiteral("remoting answer: message to \"%1\" is neither a result nor a fault").arg(m->target));
}

} // namespace remoting
