#pragma once
// What the shape model, the tool registry and the option bars ask of the
// board's selection manager.
#include "BoardEvent.h"

#include <QList>
#include <QPointF>

namespace meetingboard {

class ISelectionManager {
public:
    virtual ~ISelectionManager() = default;
    virtual QList<ShapePtr> selectedShapes() const = 0;
    virtual bool isSelected(const ShapeRef *shape) const = 0;
    // Every selected shape has the same tool.
    virtual bool areShapesSameType() const = 0;
    virtual bool isDragging() const = 0;
    virtual void refocus() = 0;
    virtual void focusSingleShape(const ShapePtr &shape) = 0;
    virtual void focusMultiple(const QList<ShapePtr> &shapes) = 0;
    // Appends to the selection (a press with Shift held).
    virtual void addShapeToFocus(const ShapePtr &shape) = 0;
    virtual void startSingleDrag(const ShapePtr &shape) = 0;
    virtual void releaseDrag() = 0;
    virtual void handleMouseMove(const QPointF &onRuntimeLayer) = 0;
    virtual void disposeEditor() = 0;
    // Takes a shape out of the selection (it is being deleted).
    virtual void removeShapeFromFocus(const ShapePtr &shape) = 0;
};

} // namespace meetingboard
