/*
 * Fills a detached bag through store(), property by property, from the names the shape's bag
 * lists.
 */
#include "ShapeClone.h"

#include "ShapeRef.h"

namespace meetingboard {

ShapeClone::ShapeClone(const ShapeRef &shape) : shapeType(shape.shapeType)
{
    const PropertyBag &from = shape.propertyBag();
    for (const QString &name : from.getAllPropertys())
        propertyBag.store(name, from.getProperty(name));
}

} // namespace meetingboard
