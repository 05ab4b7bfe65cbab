/*
 * Maps commands and data messages to and from rows of AMF values. Writing builds the row in its
 * fixed order and hands it to valuesMessage(), which encodes it; reading decodes the whole row
 * first and then picks the fields by position. The message type alone tells the readers which AMF
 * form to expect, and failures come back as errors with a prefix naming the kind of message.
 */
#include "Command.h"

#include "AmfValues.h"

namespace rtmp {

// Shared by both writers. `type` and `amf3` must agree, because the readers derive the form from
// the type. The timestamp is left at its default for the caller to set.
static Message valuesMessage(quint8 type, quint32 streamId, quint32 csid, const QList<amf::Value> &values, bool amf3)
{
    Message m;
    m.csid = csid;
    m.type = type;
    m.streamId = streamId;
    m.payload = AmfValues::encode(values, amf3);
    return m;
}

Message Command::toMessage(bool amf3, quint32 streamId, quint32 csid) const
{
    QList<amf::Value> values;
    values.reserve(args.size() + 3);
    values << amf::Value(name) << amf::Value(transactionId) << object;
    values << args;
    return valuesMessage(amf3 ? msg::CommandAmf3 : msg::CommandAmf0, streamId, csid, values, amf3);
}

base::Expected<Command> Command::fromMessage(const Message &m)
{
    if (m.type != msg::CommandAmf0 && m.type != msg::CommandAmf3)
        return base::fail(QStringLiteral("RTMP message type %1 is not a command").arg(m.type));
    auto values = AmfValues::decode(m.payload, m.type == msg::CommandAmf3);
    if (!values)
        return base::fail(QStringLiteral("RTMP command message: ") + values.error());
    QList<amf::Value> &v = *values;
    if (v.isEmpty() || !v[0].isString())
        return base::fail(QStringLiteral("RTMP command message: no command name"));
    Command c;
    c.name = v[0].toString();
    // Only the name is required. A shorter row keeps the defaults: id 0, a null object and no
    // arguments. The row "onStatus", 0, null, info gives a null object and info as args[0].
    if (v.size() > 1)
        c.transactionId = v[1].toDouble();
    if (v.size() > 2)
        c.object = v[2];
    if (v.size() > 3)
        c.args = v.mid(3);
    return c;
}

Message Command::dataMessage(const QString &name, const QList<amf::Value> &args, bool amf3, quint32 streamId,
                             quint32 csid)
{
    QList<amf::Value> values;
    values << amf::Value(name) << args;
    return valuesMessage(amf3 ? msg::DataAmf3 : msg::DataAmf0, streamId, csid, values, amf3);
}

// Does not check the type: anything but DataAmf3 is read in the AMF0 form. The id and object of
// the result keep their defaults, since the row has neither.
base::Expected<Command> Command::fromDataMessage(const Message &m)
{
    auto values = AmfValues::decode(m.payload, m.type == msg::DataAmf3);
    if (!values)
        return base::fail(QStringLiteral("RTMP data message: ") + values.error());
    if (values->isEmpty() || !values->first().isString())
        return base::fail(QStringLiteral("RTMP data message: no handler name"));
    Command c;
    c.name = values->first().toString();
    c.args = values->mid(1);
    return c;
}

QString Command::toString() const
{
    QStringList parts;
    for (const amf::Value &a : args)
        parts << a.debugString();
    // The last two texts go in through one arg() call, so a "%4" inside the object's text is not
    // taken for a placeholder.
    return QStringLiteral("%1 #%2 %3 (%4)").arg(name).arg(transactionId).arg(object.debugString(), parts.join(QStringLiteral(", ")));
}

} // namespace rtmp
