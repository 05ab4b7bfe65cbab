/*
 * Turns a pointer drag into a shape selection. beginSelection fixes the anchor and puts up a fresh
 * band, updateSelectionArea stores the signed extent and resizes the band, and endSelection takes
 * the band down, normalizes the rectangle and passes it to hits. The ids found go out in one
 * event; with no hits nothing is sent.
 */
#include "SelectTool.h"

#include "DashedBorder.h"
#include "events/ShapeEvent.h"

#include <cmath>

namespace markup {

SelectTool::SelectTool(const ShapeRegistry &shapes) : m_shapes(shapes) {}

void SelectTool::beginSelection(int x, int y, int width, int height)
{
    if (m_band)
        removeChild(m_band.get());
    m_selecting = true;
    m_x = x;
    m_y = y;
    m_band = std::make_shared<DashedBorder>(x, y);
    addChild(m_band);
    updateSelectionArea(width, height);
}

void SelectTool::updateSelectionArea(int width, int height)
{
    // Without a band, beginSelection makes one and calls back here; that second call finds the
    // band, so the recursion stops after one level.
    if (!m_band) {
        beginSelection(m_x, m_y, width, height);
        return;
    }
    m_width = width;
    m_height = height;
    m_band->update({{"width", width}, {"height", height}});
}

QSizeF SelectTool::measuredSize() const
{
    if (!m_band)
        return QSizeF(0, 0);
    return QSizeF(std::abs(double(m_band->borderWidth())), std::abs(double(m_band->borderHeight())));
}

QStringList SelectTool::hits(const ShapeRegistry &shapes, const QRectF &area)
{
    QStringList ids;
    if (area.width() <= 0 || area.height() <= 0)
        return ids;
    for (const auto &[id, shape] : shapes) {
        const QRectF box(shape->x(), shape->y(), shape->width(), shape->height());
        const QRectF common = box.intersected(area);
        if (common.width() > 0 && common.height() > 0)
            ids << id;
    }
    return ids;
}

void SelectTool::endSelection()
{
    if (m_band) {
        removeChild(m_band.get());
        m_band.reset();
    }
    if (!m_selecting)
        return;
    const double w = std::abs(double(m_width));
    const double h = std::abs(double(m_height));
    // A drag to the left or upwards has a negative extent, so the corner moves back: anchor 50
    // with width -20 gives left 30 and w 20.
    const double left = m_width >= 0 ? m_x : m_x - w;
    const double top = m_height >= 0 ? m_y : m_y - h;
    const QStringList ids = hits(m_shapes, QRectF(left, top, w, h));
    m_selecting = false;
    if (!ids.isEmpty()) {
        ShapeEvent event(ShapeEvent::SHAPE_SELECT, true, false, ids.join(QLatin1Char(',')), left, top);
        dispatchEvent(event);
    }
}

} // namespace markup
