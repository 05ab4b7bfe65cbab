#pragma once
// The shared base of the box tools (Rectangle, Circle, Triangle, Polygon,
// Wedge): the properties x, y, depth, width, height, lineSize, lineColor and
// fillColor, the "standardEditor", and the stroke and fill rule: a colour of
// -1 means no outline (an invisible hairline) or no fill.
#include "meetingboard/WhiteboardTool.h"

namespace meetingboard {

class Graphics;

class BoxTool : public WhiteboardTool {
public:
    void init(IBoard *board) override;
    void initShape(DisplayNode *node, PropertyBag &bag, bool preview) override;
    void drawShape(DisplayNode *node, PropertyBag &bag) override;

    // Steps 2 and 3 of the rule: the stroke by `lineColor` and `lineSize`,
    // then the fill by `fillColor` (answers whether a fill was begun).
    static bool applyStrokeAndFill(Graphics &g, const PropertyBag &bag, const QString &strokeName = QStringLiteral("lineColor"),
                                   bool withFill = true);
    // `lineSize` held to 0..1000; a size that is no number gives 1.
    static double thickness(const PropertyBag &bag);
    // A colour value: -1 (or anything that is not a colour) for none.
    static qint64 colour(const PropertyBag &bag, const QString &name);

protected:
    // Registers the tool's properties after the eight common ones.
    virtual void registerExtra() {}
    // Traces the outline in the box (0, 0)..(w, h), w and h whole numbers.
    virtual void trace(Graphics &g, const PropertyBag &bag, int w, int h) = 0;
    // Between the clear and the stroke (the Wedge's hit area).
    virtual void beforeStroke(Graphics &, int, int) {}
};

} // namespace meetingboard
