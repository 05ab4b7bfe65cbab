#include "PopupBackdrop.h"

#include "ScrollBar.h"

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
    // The painted region's own rectangles, in bands low enough that the
    // painter blends each on this thread (as the scroll bar paints): a taller
    // blend, whatever its width, it splits over its thread pool, waking
    // threads and waiting for them on every picture a video under the
    // backdrop shows.
    QPainter p(this);
    for (const QRect &r : event->region())
        for (int y = r.top(); y <= r.bottom(); y += ScrollBar::kBand)
            p.fillRect(QRect(r.left(), y, r.width(), std::min(ScrollBar::kBand, r.bottom() + 1 - y)), kDim);
}

} // namespace ui
