/*
 * Renders one ellipse in three forms: drawn on the shape's own graphics, as an SVG tag and as
 * canvas script. The two text forms are static and work from a property map alone; a map that
 * isMine refuses gives an empty string.
 */
#include "CircleTool.h"

#include "ExportText.h"
#include "ecma/EcmaNumber.h"

#include <cmath>

namespace markup {

void CircleTool::drawFigure(VectorDrawing &g) const
{
    g.drawEllipse(0, 0, m_shapeWidth, m_shapeHeight);
}

QString CircleTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isMine(props))
        return QString();
    const auto [x, y, w, h] = extentOf(props);
    // toInt32 drops the fraction, and the radii lose their sign first: x = 50 and w = -25 give cx
    // 37 and rx 12.
    const auto whole = [](double v) { return ecma::numberToString(ecma::toInt32(v)); };
    return QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"")
               .arg(whole(x + w / 2), whole(y + h / 2), whole(std::abs(w) / 2), whole(std::abs(h) / 2)) +
           svgStyle(props) + QStringLiteral("/>");
}

QString CircleTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isMine(props))
        return QString();
    const QString ctx = ExportText::contextName(contextName);
    const auto [x, y, w, h] = extentOf(props);
    // Distances of the control points from the box's middle lines. The four curves run from the
    // left point over the top, right and bottom back to the left. A negative width or height needs
    // no abs here, as it merely mirrors the path.
    const double ox = (w / 2) * KAPPA, oy = (h / 2) * KAPPA;
    const double xm = x + w / 2, ym = y + h / 2, xe = x + w, ye = y + h;
    const auto n = [](double v) { return num(v); };
    QString out = scriptStyle(props, ctx) + call(ctx, "beginPath") + call(ctx, "moveTo", {n(x), n(ym)});
    out += call(ctx, "bezierCurveTo", {n(x), n(ym - oy), n(xm - ox), n(y), n(xm), n(y)});
    // The second curve keeps a blank before its last argument.
    out += call(ctx, "bezierCurveTo", {n(xm + ox), n(y), n(xe), n(ym - oy), n(xe), QLatin1Char(' ') + n(ym)});
    out += call(ctx, "bezierCurveTo", {n(xe), n(ym + oy), n(xm + ox), n(ye), n(xm), n(ye)});
    out += call(ctx, "bezierCurveTo", {n(xm - ox), n(ye), n(x), n(ym + oy), n(x), n(ym)});
    return out + call(ctx, "fill") + call(ctx, "stroke");
}

} // namespace markup
