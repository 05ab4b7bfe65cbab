#pragma once
// A synced property of a drawn shape changed; `value()` reads the shape's
// current value of that property.
#include "BoardEvent.h"
#include "BoardValue.h"

namespace meetingboard {

class ShapeChangeEvent : public BoardEvent {
public:
    static inline const QString SHAPE_CHANGE = QStringLiteral("shapeChange");
    ShapeChangeEvent(const QString &type, ShapePtr shape, QString property)
        : BoardEvent(type), shape(std::move(shape)), property(std::move(property)) {}
    Value value() const;

    ShapePtr shape;
    QString property;
};

} // namespace meetingboard
