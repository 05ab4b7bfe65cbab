/*
 * Records drawing calls as styled items and replays them to paint, measure and hit-test. Segments
 * gather in m_current until a style change, a whole figure or a read through items() flushes them
 * into m_items, so an item keeps the style that held when its path began. Changes to the geometry
 * go through changed(), which drops the cached bounds and invalidates the owner, if there is one.
 */
#include "VectorDrawing.h"

#include "display/DisplayObject.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>

namespace markup {

QColor VectorDrawing::color(uint32_t rgb, double alpha)
{
    QColor c = QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
    // NaN is tested first because std::clamp would pass it through; it counts as opaque.
    c.setAlphaF(std::isnan(alpha) ? 1.0f : float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

void VectorDrawing::changed()
{
    m_boundsValid = false;
    if (m_owner)
        m_owner->invalidate();
}

void VectorDrawing::clear()
{
    m_items.clear();
    m_current = Item{};
    m_hasLine = m_hasFill = false;
    changed();
}

void VectorDrawing::lineStyle(double thickness, uint32_t rgb, double alpha)
{
    // Flushing first lets the pending path keep its old style. No changed() is needed, as a style
    // alone paints nothing.
    flush();
    if (!std::isfinite(thickness) || thickness < 0)
        thickness = 0;
    m_thickness = thickness;
    m_pen = QPen(color(rgb, alpha), thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_hasLine = true;
}

void VectorDrawing::noLineStyle()
{
    flush();
    m_hasLine = false;
}

void VectorDrawing::beginFill(uint32_t rgb, double alpha)
{
    flush();
    m_brush = QBrush(color(rgb, alpha));
    m_hasFill = true;
}

void VectorDrawing::endFill()
{
    flush();
    m_hasFill = false;
}

VectorDrawing::Item VectorDrawing::styled() const
{
    Item item;
    item.stroked = m_hasLine;
    item.pen = m_pen;
    item.thickness = m_thickness;
    item.filled = m_hasFill;
    item.brush = m_brush;
    return item;
}

// Const because the reading methods call it through items(), which is why m_items and m_current
// are mutable. The reset at the end matters since a moved-from Item has no dependable content.
void VectorDrawing::flush() const
{
    if (!m_current.path.isEmpty())
        m_items.push_back(std::move(m_current));
    m_current = Item{};
}

void VectorDrawing::drawRect(double x, double y, double w, double h)
{
    QPainterPath path;
    // A negative size is turned around: x 10 with width -4 becomes x 6 with width 4.
    path.addRect(QRectF(x, y, w, h).normalized());
    addFigure(std::move(path));
}

void VectorDrawing::drawEllipse(double x, double y, double w, double h)
{
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h).normalized());
    addFigure(std::move(path));
}

void VectorDrawing::addFigure(QPainterPath path)
{
    // The pending path goes in first, so that it is painted beneath this figure, in the order of
    // the calls.
    flush();
    Item item = styled();
    item.path = std::move(path);
    m_items.push_back(std::move(item));
    changed();
}

void VectorDrawing::moveTo(double x, double y)
{
    // QPainterPath also counts a path with a lone move as empty, so a second move in a row takes
    // the current style again. Once there are segments, a move opens another subpath within the
    // same item.
    if (m_current.path.isEmpty()) {
        m_current = styled();
    }
    m_current.path.moveTo(x, y);
    changed();
}

void VectorDrawing::startPath()
{
    // A line drawn before any move starts at the origin.
    if (m_current.path.elementCount() == 0) {
        m_current = styled();
        m_current.path.moveTo(0, 0);
    }
}

void VectorDrawing::lineTo(double x, double y)
{
    startPath();
    m_current.path.lineTo(x, y);
    changed();
}

void VectorDrawing::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y)
{
    startPath();
    m_current.path.cubicTo(c1x, c1y, c2x, c2y, x, y);
    changed();
}

const std::vector<VectorDrawing::Item> &VectorDrawing::items() const
{
    flush();
    return m_items;
}

QRectF VectorDrawing::bounds() const
{
    if (m_boundsValid)
        return m_bounds;
    QRectF r;
    for (const Item &item : items()) {
        QRectF b = item.path.boundingRect();
        if (item.stroked) {
            // The stroke is centred on the path: a rectangle from 10 to 30 with thickness 4
            // reaches from 8 to 32.
            const double half = item.thickness / 2;
            b.adjust(-half, -half, half, half);
        }
        r = r.isNull() ? b : r.united(b);
    }
    m_bounds = r;
    m_boundsValid = true;
    return r;
}

bool VectorDrawing::contains(const QPointF &p) const
{
    // A cheap rejection before the costly stroke tests. The margin of 0.5 matches the minimum
    // stroke width of 1 used below, which reaches half a unit beyond the bounds of a line of
    // thickness 0.
    if (!bounds().adjusted(-0.5, -0.5, 0.5, 0.5).contains(p))
        return false;
    for (const Item &item : items()) {
        if (item.filled && item.path.contains(p))
            return true;
        if (item.stroked) {
            QPainterPathStroker stroker;
            stroker.setWidth(std::max(1.0, item.thickness));
            if (stroker.createStroke(item.path).contains(p))
                return true;
        }
    }
    return false;
}

void VectorDrawing::paint(QPainter &painter) const
{
    for (const Item &item : items()) {
        painter.setPen(item.stroked ? item.pen : QPen(Qt::NoPen));
        painter.setBrush(item.filled ? item.brush : QBrush(Qt::NoBrush));
        painter.drawPath(item.path);
    }
}

} // namespace markup
