/*
 * Paints a dark grey stage for the tiles and tells the layout's handlers about each Qt resize
 * event.
 */
#include "TileContainer.h"

#include <QPainter>

TileContainer::TileContainer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stage_Main"));
}

void TileContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    notifyResized();
}

void TileContainer::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0x20, 0x20, 0x20));
}
