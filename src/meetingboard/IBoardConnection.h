#pragma once
// The calls the shape model makes of the board's sync layer. The sync layer
// sends them to the media server (and drops them while disconnected); tests
// give a recording fake.
#include "BoardValue.h"

#include <QString>

namespace meetingboard {

class ShapeRef;

class IBoardConnection {
public:
    virtual ~IBoardConnection() = default;
    // "u": write the given property slots of shape `sID`; each record has
    // "i" (the property id as text) and "v" (its value).
    virtual void updateShape(const QString &sID, const QList<Value> &records) = 0;
    // A change applied here whose echo from the server is to be ignored.
    virtual void registerIgnorableSync(const QString &slot, const Value &value, ShapeRef *shape) = 0;
};

} // namespace meetingboard
