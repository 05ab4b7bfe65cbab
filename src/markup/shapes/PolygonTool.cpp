/*
 * Turns a box and a corner count into a polygon outline, either drawn on screen or written out as
 * SVG or canvas text. getPolyPoints supplies the corners for both. On screen, figureDrawn needs
 * the finished drawing, because it measures the bounds to find the stretch that fits the box, and
 * the record carries that stretch as scaleX and scaleY. The static exporters work from a property
 * map alone and put the same stretch into the scale they write.
 */
#include "PolygonTool.h"

#include "ExportText.h"
#include "ecma/EcmaNumber.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace markup {

int PolygonTool::clampCorners(double points)
{
    // ToInt32 turns NaN and infinity into 0, so an unreadable count gives 5 corners; 7.9 gives 7
    // and 20 gives 14.
    return std::clamp(ecma::toInt32(points), 5, 14);
}

PathCommands PolygonTool::getPolyPoints(int points, double x, double y, double width, double height, bool absolute,
                                        double scaleX, double scaleY)
{
    points = std::clamp(points, 5, 14);
    // A stretch of zero cannot be divided by, so that coordinate of the origin falls back to 0.
    const double ox = absolute && scaleX != 0 ? x / scaleX : 0;
    const double oy = absolute && scaleY != 0 ? y / scaleY : 0;
    const double cx = ox + width / 2, cy = oy + height / 2;
    const double rx = std::abs(width) / 2, ry = std::abs(height) / 2;
    const double rad = std::numbers::pi / 180;
    // The first corner lands on the anchor's edge whichever way the box extends: height 100 gives
    // cy 50 and y = 50 - 50 = 0, height -100 gives cy -50 and y = -50 + 50 = 0.
    const double start = (height > 0 ? 90 : 270) * rad;
    const double step = (360.0 / points) * rad;
    PathCommands out;
    for (int k = 0; k < points; ++k) {
        const double a = start + k * step;
        out.push_back({k == 0 ? 'M' : 'L', cx + std::cos(a) * rx, cy - std::sin(a) * ry});
    }
    return out;
}

void PolygonTool::drawFigure(VectorDrawing &g) const
{
    const PathCommands pts = getPolyPoints(m_points, 0, 0, m_shapeWidth, m_shapeHeight);
    drawPath(g, pts);
    // Closes the outline; front() exists because getPolyPoints returns at least five corners.
    g.lineTo(pts.front().x, pts.front().y);
}

void PolygonTool::figureDrawn()
{
    DisplayObject *fig = figure();
    fig->setScale(1, 1);
    double maxX = 0, minX = 0, minY = 0;
    for (const PathCommand &c : getPolyPoints(m_points, 0, 0, m_shapeWidth, m_shapeHeight)) {
        maxX = std::max(maxX, c.x);
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
    }
    const QSizeF drawn = fig->graphics().bounds().size();
    const double w0 = drawn.width(), h0 = drawn.height();
    const double aw = std::abs(double(m_shapeWidth)), ah = std::abs(double(m_shapeHeight));
    m_scaleX = m_scaleY = 1;
    // A flat figure (nothing to divide by, or a zero side) keeps its own size.
    if (w0 != aw && w0 > 0 && h0 > 0 && aw > 0 && ah > 0) {
        // A figure measured 110 wide for a box of 100 gets 100 / 110, about 0.91.
        m_scaleX = aw / w0;
        m_scaleY = ah / h0;
    }
    fig->setScale(m_scaleX, m_scaleY);
    const double off = m_shapeWidth < 0 ? fig->width() + std::ceil(std::abs(minX) - w0) : std::floor(w0 - maxX);
    const double offY = m_shapeHeight < 0 ? fig->height() - (h0 + minY) : 0;
    // The offset given to the figure is taken off the shape's own position, so the two cancel out
    // against the anchor.
    fig->move(off, offY);
    move(anchorX() - off, anchorY() - offY);
}

QSizeF PolygonTool::measuredSize() const
{
    return {figure()->width(), figure()->height()};
}

void PolygonTool::readExtra(const QString &, const QVariant &value)
{
    m_points = clampCorners(ecma::toNumber(value));
}

QVariant PolygonTool::extraValue(const QString &) const
{
    return m_points;
}

QVariantMap PolygonTool::allShapeProperties() const
{
    QVariantMap props = GeometricShape::allShapeProperties();
    props.insert(QStringLiteral("scaleX"), m_scaleX);
    props.insert(QStringLiteral("scaleY"), m_scaleY);
    return props;
}

QVariantList PolygonTool::allShapePropertiesArray() const
{
    QVariantList record = GeometricShape::allShapePropertiesArray();
    // Element 0 holds the comma-joined names, so names added here must follow the order of the
    // values appended below.
    record[0] = record[0].toString() + QStringLiteral(",scaleX,scaleY");
    record << m_scaleX << m_scaleY;
    return record;
}

namespace {
struct Exported {
    PathCommands corners;
    double sx, sy;
};
Exported exported(const QVariantMap &props)
{
    const auto [x, y, w, h] = GeometricShape::extentOf(props);
    const double sx = ExportText::value(props, QStringLiteral("scaleX"), 1);
    const double sy = ExportText::value(props, QStringLiteral("scaleY"), 1);
    const int n = PolygonTool::clampCorners(ExportText::value(props, QStringLiteral("points"), 5));
    // An x of 100 with a stretch of 0.8 becomes 125, which the written scale brings back to 100.
    return {PolygonTool::getPolyPoints(n, ecma::toInt32(x), ecma::toInt32(y), ecma::toInt32(w), ecma::toInt32(h),
                                       true, sx, sy),
            sx, sy};
}
} // namespace

QString PolygonTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isMine(props))
        return QString();
    const Exported e = exported(props);
    return QStringLiteral("<path d=\"") + svgPathData(e.corners) + QStringLiteral(" Z\"") + svgStyle(props) +
           QStringLiteral(" transform=\"scale(") + num(e.sx) + QLatin1Char(' ') + num(e.sy) + QStringLiteral(")\"/>");
}

QString PolygonTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isMine(props))
        return QString();
    const QString ctx = ExportText::contextName(contextName);
    const Exported e = exported(props);
    // The save and restore pair keeps the scale from reaching later drawing, while the style, set
    // before the save, outlasts the restore.
    return scriptStyle(props, ctx) + call(ctx, "beginPath") + call(ctx, "save") +
           call(ctx, "scale", {num(e.sx), num(e.sy)}) + scriptPath(ctx, e.corners) + call(ctx, "closePath") +
           call(ctx, "fill") + call(ctx, "stroke") + call(ctx, "restore");
}

} // namespace markup
