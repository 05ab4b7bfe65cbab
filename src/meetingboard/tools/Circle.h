#pragma once
// The circle tool: the ellipse inscribed in the box (nothing for a zero width or height).
#include "BoxTool.h"

namespace meetingboard {

class Circle : public BoxTool {
public:
    QString getName() const override { return QStringLiteral("Circle"); }

protected:
    void trace(Graphics &g, const PropertyBag &bag, int w, int h) override;
};

} // namespace meetingboard
