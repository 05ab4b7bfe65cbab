#pragma once
// The image tool: a picture fetched from `src` in an ImageHolder, squeezed
// onto the board by the position corrections and mirrored by negative sizes,
// over a frame of `lineSize` in `lineColor` (-1 for none) that takes presses
// over the whole box.
#include "meetingboard/WhiteboardTool.h"

namespace meetingboard {

class Image : public WhiteboardTool {
public:
    void init(IBoard *board) override;
    QString getName() const override { return QStringLiteral("Image"); }
    void initShape(DisplayNode *node, PropertyBag &bag, bool preview) override;
    void drawShape(DisplayNode *node, PropertyBag &bag) override;
};

} // namespace meetingboard
