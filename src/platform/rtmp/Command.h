#pragma once
// A command message: a name, a transaction id, a command object and
// arguments ("connect", "_result", "createStream", "onStatus", named calls).
// Data messages ("onMetaData", "@setDataFrame") are the same row of values
// without the transaction id and object.
#include "Message.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QList>

namespace rtmp {

struct Command {
    QString name;
    double transactionId = 0;
    amf::Value object = amf::Value::null();
    QList<amf::Value> args;

    // A command message (type 17 with amf3, else 20).
    Message toMessage(bool amf3, quint32 streamId = 0, quint32 csid = 3) const;
    // Reads a command message (type 17 or 20).
    static base::Expected<Command> fromMessage(const Message &m);

    // A data message (type 15 with amf3, else 18): the name, then args.
    static Message dataMessage(const QString &name, const QList<amf::Value> &args, bool amf3, quint32 streamId,
                               quint32 csid = 5);
    // Reads a data message (type 15 or 18) into name and args.
    static base::Expected<Command> fromDataMessage(const Message &m);

    QString toString() const;
};

} // namespace rtmp
