#pragma once
// The calls the shape model, the editors and the shape controller make of
// the board's sync layer. The sync layer sends them to the media server (and
// drops them while disconnected); tests give a recording fake.
#include "BoardEvent.h"
#include "BoardValue.h"

#include <QStringList>

#include <QString>

namespace meetingboard {

class PropertyBag;
class ShapeRef;

class IBoardConnection {
public:
    virtual ~IBoardConnection() = default;
    // "u": write the given property slots of shape `sID`; each record has
    // "i" (the property id as text) and "v" (its value).
    virtual void updateShape(const QString &sID, const QList<Value> &records) = 0;
    // A change applied here whose echo from the server is to be ignored.
    virtual void registerIgnorableSync(const QString &slot, const Value &value, ShapeRef *shape) = 0;

    virtual bool isConnected() const = 0;
    // "p": a new shape of tool `toolId` from every registered property but the
    // depth. False when nothing was sent.
    virtual bool createShape(const QString &toolId, const PropertyBag &bag) = 0;
    // "d" and "bd": the shapes are hidden and leave the selection at once.
    virtual void deleteShape(const ShapePtr &shape) = 0;
    virtual void deleteShapes(const QList<ShapePtr> &shapes) = 0;
    // "bm": one move of all the shapes by (dx, dy).
    virtual void batchDrag(const QStringList &sIDs, double dx, double dy) = 0;
    // "r" and "br".
    virtual void bringToFront(const ShapePtr &shape) = 0;
    virtual bool bringManyToFront(const QList<ShapePtr> &shapes) = 0;
    // "ps": items {"i": tool id, "d": {property id: value}}. False when nothing was sent.
    virtual bool paste(const QList<Value> &items) = 0;
};

} // namespace meetingboard
