/*
 * Builds a slice of an ellipse as a list of path commands and uses that list for the drawing, the
 * SVG path and the canvas script. getWedgePoints does the geometry; the drawing asks for points
 * relative to the shape, the exports for absolute ones. The list ends on the arc, so each user
 * adds the line back to the centre itself. Angles are clamped before the points are made, which
 * bounds the length of the list.
 */
#include "WedgeTool.h"

#include "ExportText.h"
#include "ecma/EcmaNumber.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace markup {

// The fraction is dropped before the clamp: 90.7 gives 90, 0 and NaN give 1, and 400 gives 360.
int WedgeTool::clampAngle(double angle)
{
    // Before any loop over the degrees: a record's angle is never trusted.
    return std::clamp(ecma::toInt32(angle), 1, 360);
}

// The angle runs anticlockwise on screen for a box of positive size. For 100 by 60 and 90 degrees
// the centre is (50, 30), the arc starts at (100, 30) and ends at (50, 0).
PathCommands WedgeTool::getWedgePoints(int angle, double x, double y, double width, double height, bool absolute)
{
    angle = std::clamp(angle, 1, 360);
    const double ox = absolute ? x : 0;
    const double oy = absolute ? y : 0;
    const double rx = std::abs(width / 2);
    const double ry = std::abs(height / 2);
    const double start = width >= 0 ? 0 : std::numbers::pi;
    // A box dragged along one axis only mirrors the sweep, and one dragged along both turns it by
    // half a circle. Together with start this keeps the 90 degree point on the anchor's horizontal
    // edge, whatever the signs.
    const double dir = ((width < 0) != (height < 0)) ? -1 : 1;
    PathCommands out;
    // The centre and the start of the arc come on top of one point per degree.
    out.reserve(size_t(angle) + 2);
    out.push_back({'M', ox + width / 2, oy + height / 2});
    out.push_back({'L', ox + width, oy + height / 2});
    for (int i = 1; i <= angle; ++i) {
        const double theta = i * dir * std::numbers::pi / 180 + start;
        out.push_back({'L', ox + width / 2 + std::cos(theta) * rx, oy + height / 2 - std::sin(theta) * ry});
    }
    return out;
}

// Width and height carry the direction of the box and may be negative, but a size may not.
QSizeF WedgeTool::measuredSize() const
{
    return {std::abs(double(m_shapeWidth)), std::abs(double(m_shapeHeight))};
}

void WedgeTool::drawFigure(VectorDrawing &g) const
{
    const PathCommands pts = getWedgePoints(m_angle, 0, 0, m_shapeWidth, m_shapeHeight);
    drawPath(g, pts);
    // Closes the slice. The list begins with the centre, so front is valid for any angle.
    g.lineTo(pts.front().x, pts.front().y);
}

// The key is not checked, because "angle" is the one name extraNames lists.
void WedgeTool::readExtra(const QString &, const QVariant &value)
{
    m_angle = clampAngle(ecma::toNumber(value));
}

QVariant WedgeTool::extraValue(const QString &) const
{
    return m_angle;
}

namespace {
// A record without an angle takes 180, the value a new shape starts with. The extent is cut to
// whole numbers before the points are computed.
PathCommands exported(const QVariantMap &props)
{
    const auto [x, y, w, h] = GeometricShape::extentOf(props);
    const int angle = WedgeTool::clampAngle(ExportText::value(props, QStringLiteral("angle"), 180));
    return WedgeTool::getWedgePoints(angle, ecma::toInt32(x), ecma::toInt32(y), ecma::toInt32(w), ecma::toInt32(h),
                                     true);
}
} // namespace

QString WedgeTool::getSvgTagFromProps(const QVariantMap &props)
{
    if (!isMine(props))
        return QString();
    return QStringLiteral("<path d=\"") + svgPathData(exported(props)) + QStringLiteral(" Z\"") + svgStyle(props) +
           QStringLiteral("/>");
}

QString WedgeTool::getCanvasScriptFromProps(const QVariantMap &props, const QString &contextName)
{
    if (!isMine(props))
        return QString();
    const QString ctx = ExportText::contextName(contextName);
    return scriptStyle(props, ctx) + call(ctx, "beginPath") + scriptPath(ctx, exported(props)) +
           call(ctx, "closePath") + call(ctx, "fill") + call(ctx, "stroke");
}

} // namespace markup
