#pragma once
// The canvas's table of shape classes by className: how to build a shape from
// a property object, and the class's two static export functions. A className
// with no entry creates nothing and exports "".
#include "ToolBase.h"

#include <functional>

namespace markup {

struct ShapeClass {
    std::function<std::shared_ptr<ToolBase>(const QVariantMap *)> create;
    std::function<QString(const QVariantMap &)> svgTag;
    std::function<QString(const QVariantMap &, const QString &)> canvasScript;
};

namespace ShapeClasses {
// The entry for a className, or none.
const ShapeClass *find(const QString &className);
} // namespace ShapeClasses

} // namespace markup
