/*
 * Paints the node's picture at its origin, unless it is null.
 */
#include "ImageNode.h"

#include <QPainter>

namespace markup {

void ImageNode::paintSelf(QPainter &painter) const
{
    if (!m_image.isNull())
        painter.drawImage(QPointF(0, 0), m_image);
}

} // namespace markup
