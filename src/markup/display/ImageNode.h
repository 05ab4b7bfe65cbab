#pragma once
// A display node that shows a picture at its natural size; a press lands on
// it anywhere inside the picture.
#include "display/DisplayObject.h"

#include <QImage>

namespace markup {

class ImageNode : public DisplayObject {
public:
    explicit ImageNode(QImage image = {}) : m_image(std::move(image)) {}
    const QImage &image() const { return m_image; }
    QSizeF measuredSize() const override { return QSizeF(m_image.size()); }
    bool hitTestLocal(const QPointF &p) const override { return selfBounds().contains(p); }

protected:
    void paintSelf(QPainter &painter) const override;
    QRectF selfBounds() const override { return QRectF(QPointF(0, 0), QSizeF(m_image.size())); }

private:
    QImage m_image;
};

} // namespace markup
