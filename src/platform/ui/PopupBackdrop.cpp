#include "PopupBackdrop.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

PopupBackdrop::PopupBackdrop(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("popupBackdrop"));
}

void PopupBackdrop::paintEvent(QPaintEvent *event)
{
    // The painted region's own rectangles, in bands small enough that the
    // painter blends each on this thread: a larger blend it splits over its
    // thread pool, waking threads and waiting for them on every picture a
    // video under the backdrop shows.
    QPainter p(this);
    for (const QRect &r : event->region()) {
        const int rows = std::max(1, kBandPixels / std::max(1, r.width()));
        for (int y = r.top(); y <= r.bottom(); y += rows)
            p.fillRect(QRect(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y)), kDim);
    }
}

} // namespace ui
