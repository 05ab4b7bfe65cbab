#pragma once
// The shared-object message (types 19 and 16): the object's name, version,
// persistence flag and a list of events, each framed by its type and length
// so that an event of an unknown type is skipped. In the AMF3 form (type 16)
// the payload opens with a zero byte and slot values are AMF3.
#include "Message.h"
#include "SoEvent.h"
#include "base/Expected.h"

namespace rtmp {

struct SoMessage {
    QString name;
    quint32 version = 0;
    bool persistent = false;
    QList<SoEvent> events;

    QByteArray encode(bool amf3) const;
    Message toMessage(bool amf3, quint32 csid = 3) const;
    // Reads a type 16 or 19 message.
    static base::Expected<SoMessage> decode(const Message &m);
    static base::Expected<SoMessage> decode(QByteArrayView payload, bool amf3);

    QString toString() const;
    bool operator==(const SoMessage &o) const = default;
};

} // namespace rtmp
