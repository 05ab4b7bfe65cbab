#pragma once
// A detached copy of a shape for the clipboard: its type and every value
// (compound values such as point lists are shared with the shape).
#include "PropertyBag.h"

namespace meetingboard {

class ShapeRef;

class ShapeClone {
public:
    explicit ShapeClone(const ShapeRef &shape);
    int shapeType = -1;
    PropertyBag propertyBag;
};

} // namespace meetingboard
