/*
 * Draws a picture it does not own, stretched over a box that starts at the item's origin. The box
 * and tint are kept as state, and paint() reads them on each redraw.
 */
#include "StampPicture.h"

#include "Graphics.h"
#include "StampPictures.h"

#include <QPainter>

namespace meetingboard {

StampPicture::StampPicture(const Graphics *picture, QGraphicsItem *parent) : QGraphicsItem(parent), m_picture(picture)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void StampPicture::setBox(double width, double height)
{
    // Must run before the sizes change, because the scene still indexes the item by its old
    // bounds.
    prepareGeometryChange();
    m_w = width;
    m_h = height;
}

void StampPicture::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

QRectF StampPicture::boundingRect() const
{
    // A width of -40 becomes the span -40 to 0, where the mirrored picture lands.
    return QRectF(0, 0, m_w, m_h).normalized();
}

void StampPicture::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_picture || m_w == 0 || m_h == 0)
        return;
    painter->save();
    painter->scale(m_w / StampPictures::kSize, m_h / StampPictures::kSize);
    m_picture->paint(painter, m_tint);
    painter->restore();
}

} // namespace meetingboard
