#pragma once
// The line tool: a straight line from the node's origin to (width, height);
// type 1 puts an arrow head at the start, type 2 at both ends.
#include "meetingboard/WhiteboardTool.h"

namespace meetingboard {

class Line : public WhiteboardTool {
public:
    static constexpr double kLegLength = 10;
    void init(IBoard *board) override;
    QString getName() const override { return QStringLiteral("Line"); }
    void initShape(DisplayNode *node, PropertyBag &bag, bool preview) override;
    void drawShape(DisplayNode *node, PropertyBag &bag) override;
};

} // namespace meetingboard
