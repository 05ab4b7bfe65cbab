#pragma once
// The rectangle tool: the box itself.
#include "BoxTool.h"

namespace meetingboard {

class Rectangle : public BoxTool {
public:
    QString getName() const override { return QStringLiteral("Rectangle"); }

protected:
    void trace(Graphics &g, const PropertyBag &bag, int w, int h) override;
};

} // namespace meetingboard
