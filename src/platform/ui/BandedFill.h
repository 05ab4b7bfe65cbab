#pragma once
// Qt's raster painter splits a fill or blend of about a hundred pixel rows or
// more, whatever its width, over its thread pool: a wake-up and a wait for
// every such fill. What is painted on every picture or every line is painted
// in bands lower than that, so it stays on this thread.
#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace ui {

inline constexpr int kUnsplitRows = 80;

inline void fillInBands(QPainter &p, const QRect &r, const QColor &color)
{
    for (int y = r.top(); y <= r.bottom(); y += kUnsplitRows)
        p.fillRect(QRect(r.left(), y, r.width(), std::min(kUnsplitRows, r.bottom() + 1 - y)), color);
}

} // namespace ui
