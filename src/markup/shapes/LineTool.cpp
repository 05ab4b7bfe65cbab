/*
 * Draws a straight line with optional arrow heads and writes the same geometry as an SVG path or
 * canvas statements. On-screen drawing uses coordinates relative to the anchor, because the base
 * class places the figure; the exports use absolute ones. Both take their heads from
 * getArrowPoints(), so a change there affects all three outputs.
 */
#include "LineTool.h"

#include "ExportText.h"
#include "ResizeBorder.h"
#include "ecma/EcmaNumber.h"

#include <cmath>
#include <numbers>

namespace markup {

PathCommands LineTool::getArrowPoints(int arrows, double x, double y, double width,
                                                            double height, bool absolute)
{
    PathCommands out;
    if (arrows <= 0)
        return out;
    // Without `absolute`, x and y are ignored and the start point is (0, 0).
    const double ox = absolute ? x : 0;
    const double oy = absolute ? y : 0;
    const double r = ARROW_RADIUS;
    const double quarter = std::numbers::pi / 4;
    // The line's direction; for a zero extent atan2 gives 0, so the head lies as on a horizontal
    // line.
    const double phi = std::atan2(height, width);
    // At the start the head points back along the line.
    double a = quarter - phi;
    // The two barbs are a right angle apart, 45 degrees to each side of the line. For width 100
    // and height 0 they end near (7.07, -7.07) and (7.07, 7.07).
    double b = a - std::numbers::pi / 2;
    out.push_back({'M', ox + std::cos(a) * r, oy - std::sin(a) * r});
    out.push_back({'L', ox, oy});
    out.push_back({'L', ox + std::cos(b) * r, oy - std::sin(b) * r});
    if (arrows > 1) {
        // The angle of the line is added here, not subtracted, because the end barbs subtract both
        // cosine and sine from the tip.
        a = quarter + phi;
        b = a - std::numbers::pi / 2;
        out.push_back({'M', ox + width - std::cos(a) * r, oy + height - std::sin(a) * r});
        out.push_back({'L', ox + width, oy + height});
        out.push_back({'L', ox + width - std::cos(b) * r, oy + height - std::sin(b) * r});
    }
    return out;
}

// Replaces the shared list to leave out the fill keys. "arrows" must also stay in extraNames(),
// through which it is read and answered.
QStringList LineTool::propertyNames() const
{
    return {"x", "y", "width", "height", "lineThickness", "lineColor", "lineAlpha", "arrows"};
}

void LineTool::readExtra(const QString &, const QVariant &value)
{
    m_arrows = ecma::toInt32(ecma::toNumber(value));
}

QVariant LineTool::extraValue(const QString &) const
{
    return m_arrows;
}

void LineTool::drawFigure(VectorDrawing &g) const
{
    g.moveTo(0, 0);
    g.lineTo(m_shapeWidth, m_shapeHeight);
    drawPath(g, getArrowPoints(m_arrows, 0, 0, m_shapeWidth, m_shapeHeight));
}

void LineTool::addToolBorder()
{
    if (shapeBorder())
        return;
    // The two handles sit on the start point ("top-left") and the end point.
    m_border = std::make_shared<ResizeBorder>(id(), 0, 0, m_shapeWidth, m_shapeHeight, 2, false);
    placeBorder();
    addChild(m_border);
}

namespace {
struct Line {
    int32_t x, y, w, h, arrows;
};
// Applies the same whole-number conversion as the shape does to its own record. The callers add
// extent to anchor in double, so the end point cannot overflow an int.
Line lineOf(const QVariantMap &props)
{
    const auto [x, y, w, h] = GeometricShape::extentOf(props);
    return {ecma::toInt32(x), ecma::toInt32(y), ecma::toInt32(w), ecma::toInt32(h),
            ExportText::integer(props, QStringLiteral("arrows"))};
}
QString n(double v)
{
    return ExportText::number(v);
}
} // namespace

QString LineTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isMine(props))
        return QString();
    using namespace ExportText;
    const Line l = lineOf(props);
    QString d = QStringLiteral("M") + n(l.x) + QLatin1Char(' ') + n(l.y) + QStringLiteral(" L") + n(double(l.x) + l.w) +
                QLatin1Char(' ') + n(double(l.y) + l.h);
    // The heads join the line's own path data, so one stroke style covers them all.
    d += svgPathData(getArrowPoints(l.arrows, l.x, l.y, l.w, l.h, true));
    return strokedPath(d, props);
}

QString LineTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isMine(props))
        return QString();
    using namespace ExportText;
    const QString ctx = ExportText::contextName(contextName);
    const Line l = lineOf(props);
    QString out = strokeStyleScript(props, ctx);
    out += call(ctx, "beginPath") + call(ctx, "moveTo", {n(l.x), n(l.y)}) +
           call(ctx, "lineTo", {n(double(l.x) + l.w), n(double(l.y) + l.h)});
    out += scriptPath(ctx, getArrowPoints(l.arrows, l.x, l.y, l.w, l.h, true));
    return out + call(ctx, "stroke");
}

} // namespace markup
