#include "ShapeClasses.h"

#include "shapes/CircleTool.h"
#include "shapes/RectangleTool.h"
#include "shapes/TriangleTool.h"

#include <QHash>

namespace markup {

namespace {
template <typename Shape>
ShapeClass entry()
{
    return ShapeClass{[](const QVariantMap *props) -> std::shared_ptr<ToolBase> { return Shape::create(props); },
                      [](const QVariantMap &props) { return Shape::getSvgTagFromProps(props); },
                      [](const QVariantMap &props, const QString &ctx) {
                          return Shape::getCanvasScriptFromProps(props, ctx);
                      }};
}
} // namespace

const ShapeClass *ShapeClasses::find(const QString &className)
{
    static const QHash<QString, ShapeClass> table{
        {RectangleTool::CLASS_NAME, entry<RectangleTool>()},
        {CircleTool::CLASS_NAME, entry<CircleTool>()},
        {TriangleTool::CLASS_NAME, entry<TriangleTool>()},
    };
    const auto it = table.constFind(className);
    return it == table.constEnd() ? nullptr : &*it;
}

} // namespace markup
