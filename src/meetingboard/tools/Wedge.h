#pragma once
// The wedge tool: a pie slice of the ellipse inscribed in the box, `angle`
// degrees from 3 o'clock (held to -360..360), counter-clockwise on the screen
// for positive angles, over an invisible hit area of the whole box.
#include "BoxTool.h"

namespace meetingboard {

class Wedge : public BoxTool {
public:
    static constexpr int kMaxAngle = 360;
    QString getName() const override { return QStringLiteral("Wedge"); }

protected:
    void registerExtra() override { registerProperty(QStringLiteral("angle")); }
    void beforeStroke(Graphics &g, int w, int h) override;
    void trace(Graphics &g, const PropertyBag &bag, int w, int h) override;
};

} // namespace meetingboard
