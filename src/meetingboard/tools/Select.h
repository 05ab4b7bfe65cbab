#pragma once
// The select tool: creates no shapes, registers no properties, names no
// editor; while it is active a press on the board starts a selection rectangle.
#include "meetingboard/WhiteboardTool.h"

namespace meetingboard {

class Select : public WhiteboardTool {
public:
    void init(IBoard *board) override { setManager(board); }
    QString getName() const override { return QStringLiteral("Select"); }
    void initShape(DisplayNode *, PropertyBag &, bool) override {}
    void drawShape(DisplayNode *, PropertyBag &) override {}
};

} // namespace meetingboard
