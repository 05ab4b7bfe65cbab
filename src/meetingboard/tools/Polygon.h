#pragma once
// The polygon tool: a regular polygon of `points` corners, one at the top,
// stretched so its corners touch all four sides of the box. The corner count is
// held to kMinPoints..kMaxPoints; a zero width or height draws nothing.
#include "BoxTool.h"

namespace meetingboard {

class Polygon : public BoxTool {
public:
    static constexpr int kMinPoints = 3;
    static constexpr int kMaxPoints = 64;
    QString getName() const override { return QStringLiteral("Polygon"); }

protected:
    void registerExtra() override { registerProperty(QStringLiteral("points")); }
    void trace(Graphics &g, const PropertyBag &bag, int w, int h) override;
};

} // namespace meetingboard
