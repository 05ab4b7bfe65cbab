/*
 * Maps a shape's className to three callables, so that callers can build or export a shape without
 * naming its class. entry wraps one class's static functions, and find looks the resulting record
 * up in a table built on its first call.
 */
#include "ShapeClasses.h"

#include "shapes/CircleTool.h"
#include "shapes/ExhibitStampTool.h"
#include "shapes/LineTool.h"
#include "shapes/PencilTool.h"
#include "shapes/PolygonTool.h"
#include "shapes/RectangleTool.h"
#include "shapes/StampTool.h"
#include "shapes/TextTool.h"
#include "shapes/TriangleTool.h"
#include "shapes/WedgeTool.h"

#include <QHash>

namespace markup {

namespace {
// Shape must offer static create, getSvgTagFromProps and getCanvasScriptFromProps; a class lacking
// one fails to compile once the table names it.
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
        {LineTool::CLASS_NAME, entry<LineTool>()},
        {PencilTool::CLASS_NAME, entry<PencilTool>()},
        {WedgeTool::CLASS_NAME, entry<WedgeTool>()},
        {PolygonTool::CLASS_NAME, entry<PolygonTool>()},
        {TextTool::CLASS_NAME, entry<TextTool>()},
        {StampTool::CLASS_NAME, entry<StampTool>()},
        {ExhibitStampTool::CLASS_NAME, entry<ExhibitStampTool>()},
    };
    const auto it = table.constFind(className);
    // The table is static and const, so the returned pointer stays valid after the call; callers
    // must not delete it.
    return it == table.constEnd() ? nullptr : &*it;
}

} // namespace markup
