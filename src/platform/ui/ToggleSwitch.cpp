/*
 * Draws a checkable button as a rounded track with a round thumb, leaving clicks, keys and the
 * checked state to QAbstractButton.
 */
#include "ToggleSwitch.h"

#include <QPainter>

namespace ui {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    QColor on = palette().color(QPalette::Highlight);
    QColor off = palette().color(QPalette::Mid);
    if (!isEnabled()) {
        on.setAlpha(110);
        off.setAlpha(110);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, r, r);
    const qreal d = track.height() - 4;
    // At 64 by 32 the track spans 1 to 63 across and is 30 high, so the thumb is 26 wide and
    // starts at 3 when off, 35 when on.
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

} // namespace ui
