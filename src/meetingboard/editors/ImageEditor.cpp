/*
 * Adapts the standard editor to pictures by asking whether the image has loaded. Until then the
 * size is empty, so there is no glow and the ratio falls back to 1.
 */
#include "ImageEditor.h"

#include "../DisplayNode.h"
#include "../ImageHolder.h"
#include "../ShapeRef.h"

namespace meetingboard {

static QSizeF loadedSize(const ShapePtr &shape)
{
    if (!shape || !shape->sprite || !shape->sprite->__img || !shape->sprite->__img->_loaded)
        return {};
    return shape->sprite->__img->getAspect();
}

double ImageEditor::squareFactor(bool fromWidth) const
{
    const QSizeF natural = loadedSize(_shape);
    if (natural.width() <= 0 || natural.height() <= 0)
        return 1;
    // A 400 by 300 picture gives 0.75 from the width and about 1.33 from the height.
    return fromWidth ? natural.height() / natural.width() : natural.width() / natural.height();
}

bool ImageEditor::wantsGlow(const ShapePtr &shape) const
{
    return m_glow && !loadedSize(shape).isEmpty();
}

} // namespace meetingboard
