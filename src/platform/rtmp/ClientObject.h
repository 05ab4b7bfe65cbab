#pragma once
// The object that receives the server's calls on a connection (and the data
// messages of a stream, and the messages sent on a shared object), by name.
#include "amf/AmfValue.h"

#include <QList>
#include <QString>

namespace rtmp {

class ClientObject {
public:
    virtual ~ClientObject() = default;
    // Handles the call `name`. Returns false when the object offers no
    // operation of that name; the layer then raises an asynchronous-error
    // notice and answers the server with an error, and the connection stays
    // open. `result` (never null) is sent back when the server asked for an
    // answer; it starts undefined.
    virtual bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) = 0;
    // Whether the object has an operation `name`, asked before a call whose
    // name the layer would otherwise take for itself ("close").
    virtual bool offers(const QString &name) const { Q_UNUSED(name); return false; }
};

} // namespace rtmp
