/*
 * Draws the rectangle on screen and writes it as SVG or canvas text. The two exporters share box,
 * so both describe the same whole-number rectangle.
 */
#include "RectangleTool.h"

#include "ExportText.h"
#include "ecma/EcmaNumber.h"

#include <cmath>

namespace markup {

namespace {
// Left, top, |width| and |height|, each truncated as the export writes them.
QStringList box(const QVariantMap &props)
{
    const auto [x, y, w, h] = GeometricShape::extentOf(props);
    const auto whole = [](double v) { return ecma::numberToString(ecma::toInt32(v)); };
    // A negative side extends left or up from the anchor, and SVG allows no negative width or
    // height, so the corner moves instead: x 100 with w -40 gives left 60 and width 40.
    return {whole(w < 0 ? x - std::abs(w) : x), whole(h < 0 ? y - std::abs(h) : y), whole(std::abs(w)),
            whole(std::abs(h))};
}
} // namespace

void RectangleTool::drawFigure(VectorDrawing &g) const
{
    g.drawRect(0, 0, m_shapeWidth, m_shapeHeight);
}

QString RectangleTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isMine(props))
        return QString();
    const QStringList b = box(props);
    return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"").arg(b[0], b[1], b[2], b[3]) +
           svgStyle(props) + QStringLiteral("/>");
}

QString RectangleTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isMine(props))
        return QString();
    const QString ctx = ExportText::contextName(contextName);
    const QStringList b = box(props);
    return scriptStyle(props, ctx) + call(ctx, "fillRect", b) + call(ctx, "strokeRect", b);
}

} // namespace markup
