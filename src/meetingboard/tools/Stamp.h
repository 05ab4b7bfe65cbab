#pragma once
// The stamp tool: one of the stamp bar's sixteen pictures (by `type`),
// stretched to the box and painted in `fillColor`; a fillColor of -1 shows
// the picture in its own colours. Without a "Stamp" bar, or for an index
// without a picture, the node shows nothing.
#include "meetingboard/WhiteboardTool.h"

namespace meetingboard {

class Stamp : public WhiteboardTool {
public:
    static constexpr int kDefaultSize = 10;
    void init(IBoard *board) override;
    QString getName() const override { return QStringLiteral("Stamp"); }
    void initShape(DisplayNode *node, PropertyBag &bag, bool preview) override;
    void drawShape(DisplayNode *node, PropertyBag &bag) override;
};

} // namespace meetingboard
