#pragma once
// The triangle tool: type 1 a right triangle with its right angle at the
// bottom-left corner, any other type an isosceles triangle with its apex at the
// middle of the top edge.
#include "BoxTool.h"

namespace meetingboard {

class Triangle : public BoxTool {
public:
    QString getName() const override { return QStringLiteral("Triangle"); }

protected:
    void registerExtra() override { registerProperty(QStringLiteral("type")); }
    void trace(Graphics &g, const PropertyBag &bag, int w, int h) override;
};

} // namespace meetingboard
