/*
 * Draws a triangle inside its box and writes the same figure as an SVG path or canvas script. The
 * drawing uses the members and coordinates relative to the shape's origin, while the exports read
 * a property map and add its x and y. Both must agree on the meaning of type: 0 centres the apex,
 * and any other value puts it above or below the anchor's side.
 */
#include "TriangleTool.h"

#include "ExportText.h"
#include "ecma/EcmaNumber.h"

namespace markup {

namespace {
struct Corners {
    double apexX, x, y, w, h;
};
// The truncated anchor and extent, and the apex's x, as both exports write them.
Corners corners(const QVariantMap &props)
{
    using namespace ExportText;
    Corners c;
    c.x = integer(props, "x");
    c.y = integer(props, "y");
    c.w = integer(props, "width");
    c.h = integer(props, "height");
    // The extent is held as double, so an odd width keeps its half. With x 10 and width 45 the
    // apex is at 32.5 for type 0 and at 10 for any other type.
    c.apexX = integer(props, "type") == 0 ? c.x + c.w / 2 : c.x;
    return c;
}
} // namespace

void TriangleTool::readExtra(const QString &key, const QVariant &value)
{
    if (key == QLatin1String("type"))
        m_type = ecma::toInt32(ecma::toNumber(value));
}

QVariant TriangleTool::extraValue(const QString &key) const
{
    return key == QLatin1String("type") ? QVariant(m_type) : QVariant();
}

// The last lineTo returns to the starting corner to close the outline. A negative width or height
// needs no special case: the corners simply fall on the other side of the origin.
void TriangleTool::drawFigure(VectorDrawing &g) const
{
    const double w = m_shapeWidth, h = m_shapeHeight;
    if (m_type == 0) {
        g.moveTo(0, h);
        g.lineTo(w, h);
        g.lineTo(w / 2, 0);
        g.lineTo(0, h);
    } else {
        g.moveTo(0, 0);
        g.lineTo(0, h);
        g.lineTo(w, h);
        g.lineTo(0, 0);
    }
}

QString TriangleTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isMine(props))
        return QString();
    const Corners c = corners(props);
    return QStringLiteral("<path d=\"M") + num(c.apexX) + QLatin1Char(' ') + num(c.y) + QStringLiteral(" L") +
           num(c.x) + QLatin1Char(' ') + num(c.y + c.h) + QStringLiteral(" L") + num(c.x + c.w) +
           QLatin1Char(' ') + num(c.y + c.h) + QStringLiteral(" Z\"") + svgStyle(props) + QStringLiteral("/>");
}

QString TriangleTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isMine(props))
        return QString();
    const QString ctx = ExportText::contextName(contextName);
    const Corners c = corners(props);
    // closePath adds the third side, from the lower right corner back to the apex, so it has to
    // come before the stroke.
    return scriptStyle(props, ctx) + call(ctx, "beginPath") + call(ctx, "moveTo", {num(c.apexX), num(c.y)}) +
           call(ctx, "lineTo", {num(c.x), num(c.y + c.h)}) + call(ctx, "lineTo", {num(c.x + c.w), num(c.y + c.h)}) +
           call(ctx, "closePath") + call(ctx, "fill") + call(ctx, "stroke");
}

} // namespace markup
