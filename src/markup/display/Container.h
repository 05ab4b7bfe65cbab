#pragma once
// A display node with a size of its own, such as the page area that a canvas
// draws in: its laid-out size is the size given, not its content's extent.
#include "display/DisplayObject.h"

namespace markup {

class Container : public DisplayObject {
public:
    explicit Container(const QSizeF &size = {}) : m_size(size) {}
    void setSize(const QSizeF &size)
    {
        invalidate();
        m_size = size;
    }
    QSizeF measuredSize() const override { return m_size.isValid() ? m_size : DisplayObject::measuredSize(); }
    // A sized container takes presses anywhere inside its size, so that a
    // press on an empty spot of a drawing area reaches the area.
    bool hitTestLocal(const QPointF &p) const override
    {
        if (m_size.isValid() && QRectF(QPointF(0, 0), m_size).contains(p))
            return true;
        return DisplayObject::hitTestLocal(p);
    }

private:
    QSizeF m_size;
};

} // namespace markup
