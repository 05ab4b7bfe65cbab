/*
 * Draws a boxed shape as a fixed sequence that subclasses fill in. drawShape clears the node's
 * graphics, calls beforeStroke, sets the stroke and fill from the bag, has trace draw the outline
 * and then closes the fill. The static colour and stroke helpers hold no state, so tools outside
 * this hierarchy, such as Line and Freehand, call them as well.
 */
#include "BoxTool.h"

#include "meetingboard/DisplayNode.h"
#include "meetingboard/PropertyBag.h"

#include <cmath>

namespace meetingboard {

void BoxTool::init(IBoard *board)
{
    setManager(board);
    canInstanciate = true;
    editor = QStringLiteral("standardEditor");
    for (const char *name : {"x", "y", "depth", "width", "height", "lineSize", "lineColor", "fillColor"})
        registerProperty(QString::fromLatin1(name));
    registerExtra();
}

void BoxTool::initShape(DisplayNode *node, PropertyBag &bag, bool)
{
    drawShape(node, bag);
}

qint64 BoxTool::colour(const PropertyBag &bag, const QString &name)
{
    const double n = value::number(bag.getProperty(name));
    // Tested before the cast, because converting a NaN or an oversized double to an integer is
    // undefined. A fraction is cut off, so 255.9 becomes 255.
    if (!std::isfinite(n) || n < 0 || n > 0xFFFFFF)
        return -1;
    return qint64(n);
}

double BoxTool::thickness(const PropertyBag &bag)
{
    const double size = value::number(bag.getProperty(QStringLiteral("lineSize")));
    return std::isfinite(size) ? std::clamp(size, 0.0, 1000.0) : 1;
}

bool BoxTool::applyStrokeAndFill(Graphics &g, const PropertyBag &bag, const QString &strokeName, bool withFill)
{
    const qint64 line = colour(bag, strokeName);
    if (line != -1) {
        g.lineStyle(thickness(bag), quint32(line), 1);
    } else {
        g.lineStyle(1, 0, 0);
    }
    if (!withFill)
        return false;
    const qint64 fill = colour(bag, QStringLiteral("fillColor"));
    if (fill == -1)
        return false;
    g.beginFill(quint32(fill), 1);
    return true;
}

void BoxTool::drawShape(DisplayNode *node, PropertyBag &bag)
{
    Graphics &g = node->graphics();
    g.clear();
    const int w = value::whole(bag.getProperty(QStringLiteral("width")));
    const int h = value::whole(bag.getProperty(QStringLiteral("height")));
    beforeStroke(g, w, h);
    const bool filled = applyStrokeAndFill(g, bag);
    trace(g, bag, w, h);
    if (filled)
        g.endFill();
}

} // namespace meetingboard
