#include "PopupBackdrop.h"

#include "BandedFill.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

PopupBackdrop::PopupBackdrop(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("popupBackdrop"));
}

void PopupBackdrop::paintEvent(QPaintEvent *event)
{
    // Only the painted region, in bands: a video under the backdrop repaints
    // it on every picture.
    QPainter p(this);
    for (const QRect &r : event->region())
        fillInBands(p, r, kDim);
}

} // namespace ui
