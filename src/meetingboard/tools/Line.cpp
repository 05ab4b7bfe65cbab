/*
 * Draws a line from the bag's size, colour and type, starting from cleared graphics on each
 * drawShape call. The line itself comes first, and arrow heads follow in the same line style: two
 * legs at the start for types 1 and 2, and two more at the end for type 2.
 */
#include "Line.h"

#include "BoxTool.h"
#include "meetingboard/DisplayNode.h"

#include <cmath>

namespace meetingboard {

void Line::init(IBoard *board)
{
    setManager(board);
    canInstanciate = true;
    editor = QStringLiteral("lineEditor");
    for (const char *name : {"x", "y", "depth", "width", "height", "lineSize", "color", "type"})
        registerProperty(QString::fromLatin1(name));
}

void Line::initShape(DisplayNode *node, PropertyBag &bag, bool)
{
    drawShape(node, bag);
}

void Line::drawShape(DisplayNode *node, PropertyBag &bag)
{
    Graphics &g = node->graphics();
    g.clear();
    double w = value::number(bag.getProperty(QStringLiteral("width")));
    double h = value::number(bag.getProperty(QStringLiteral("height")));
    if (!std::isfinite(w))
        w = 0;
    if (!std::isfinite(h))
        h = 0;
    const qint64 colour = BoxTool::colour(bag, QStringLiteral("color"));
    // A colour of -1 (none) leaves the line invisible but still pressable.
    g.lineStyle(BoxTool::thickness(bag), colour == -1 ? 0 : quint32(colour), colour == -1 ? 0 : 1);
    g.moveTo(0, 0);
    g.lineTo(w, h);
    const double type = value::number(bag.getProperty(QStringLiteral("type")));
    if (type != 1 && type != 2)
        return;
    const double alpha = std::atan2(w, h) * (180 / M_PI);
    // b is the direction from the end back to the start in screen degrees, and each leg is turned
    // 45 degrees from it. For w = 100 and h = 0, alpha is 90 and b is -180, so the start legs end
    // near (7.07, 7.07) and (7.07, -7.07).
    const double b = alpha < 0 ? 270 + std::abs(alpha) : -90 - alpha;
    const double f = 0.017453;
    g.moveTo(0, 0);
    g.lineTo(-kLegLength * std::cos((b + 45) * f), -kLegLength * std::sin((b + 45) * f));
    g.moveTo(0, 0);
    g.lineTo(-kLegLength * std::cos((b - 45) * f), -kLegLength * std::sin((b - 45) * f));
    if (type != 2)
        return;
    g.moveTo(w, h);
    g.lineTo(w + kLegLength * std::cos((b + 45) * f), h + kLegLength * std::sin((b + 45) * f));
    g.moveTo(w, h);
    g.lineTo(w + kLegLength * std::cos((b - 45) * f), h + kLegLength * std::sin((b - 45) * f));
}

} // namespace meetingboard
