#pragma once
// The contract of an option bar: it holds the selected shape (or a group of
// them), supplies the values of a new shape and shows a shape's values.
#include "BoardEvent.h"
#include "BoardValue.h"

namespace meetingboard {

class IWhiteboardMenuBar {
public:
    virtual ~IWhiteboardMenuBar() = default;
    virtual ShapePtr getSelectedShape() const = 0;
    virtual void setSelectedShape(const ShapePtr &shape) = 0;
    // The bar's value for a property name, or null.
    virtual Value getValue(const QString &name) const = 0;
    // Shows a shape's value in the bar.
    virtual void setValue(const QString &name, const Value &value) = 0;
};

} // namespace meetingboard
