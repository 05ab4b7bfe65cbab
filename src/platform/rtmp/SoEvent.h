#pragma once
// One event of a shared-object message.
#include "amf/AmfValue.h"

#include <QList>
#include <QString>

namespace rtmp {

struct SoEvent {
    enum Type : quint8 {
        Use = 1,            // client: subscribe
        Release = 2,        // client: unsubscribe
        RequestChange = 3,  // client: write a slot
        Change = 4,         // server: a slot's value
        Success = 5,        // server: our write was accepted
        SendMessage = 6,    // either: call a handler on every subscriber
        Status = 7,         // server: a status code (and level)
        Clear = 8,          // server: drop every slot
        Remove = 9,         // server: a slot was removed
        RequestRemove = 10, // client: remove a slot
        UseSuccess = 11,    // server: subscription accepted
    };
    quint8 type = Use;
    QString name;             // slot (Change, Success, Remove, ...), handler (SendMessage), code (Status)
    amf::Value value;         // Change, RequestChange; the level text of Status
    QList<amf::Value> args;   // SendMessage

    QString toString() const;
    bool operator==(const SoEvent &o) const = default;
};

} // namespace rtmp
