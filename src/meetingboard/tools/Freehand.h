#pragma once
// The freehand tool: a stroke captured point by point while the pointer
// moves, stored as `points` relative to the node (no coordinate negative
// once the stroke is finished). Strokes from the server with more than
// kMaxDrawnPoints points are drawn through an even sample of them.
#include "meetingboard/ICustomPress.h"
#include "meetingboard/WhiteboardTool.h"

namespace meetingboard {

class Freehand : public WhiteboardTool, public ICustomPress {
public:
    static constexpr int kMaxDrawnPoints = 10000;

    void init(IBoard *board) override;
    QString getName() const override { return QStringLiteral("Freehand"); }
    void initShape(DisplayNode *node, PropertyBag &bag, bool preview) override;
    void drawShape(DisplayNode *node, PropertyBag &bag) override;

    bool onMouseDown(ShapeRef *shape) override;
    void onMouseMove(ShapeRef *shape) override;
    bool onMouseUp(ShapeRef *shape) override;
};

} // namespace meetingboard
