/*
 * Shows a picture from the stamp bar as a StampPicture attached to the node, replacing it on each
 * redraw. drawShape drops the old picture, sets the hit box, looks up the asset by `type` and then
 * sizes and tints the new one.
 */
#include "Stamp.h"

#include "BoxTool.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/IBoard.h"
#include "meetingboard/StampPicture.h"
#include "meetingboard/ToolManager.h"
#include "meetingboard/_menuBrideStamps.h"

#include <cmath>

namespace meetingboard {

void Stamp::init(IBoard *board)
{
    setManager(board);
    canInstanciate = true;
    editor = QStringLiteral("fixedSizeEditor");
    for (const char *name : {"x", "y", "depth", "width", "height", "fillColor", "type"})
        registerProperty(QString::fromLatin1(name));
}

void Stamp::initShape(DisplayNode *node, PropertyBag &bag, bool)
{
    // A width of 1 or less replaces both sizes, even if the height was larger.
    if (value::number(bag.getProperty(QStringLiteral("width"))) <= 1) {
        bag.setProperty(QStringLiteral("width"), kDefaultSize);
        bag.setProperty(QStringLiteral("height"), kDefaultSize);
    }
    drawShape(node, bag);
}

void Stamp::drawShape(DisplayNode *node, PropertyBag &bag)
{
    node->graphics().clear();
    delete node->__stamp;
    // Cleared at once, because the early returns below would otherwise leave a pointer to the
    // deleted picture.
    node->__stamp = nullptr;
    node->__stampIndex = -1;
    double w = value::number(bag.getProperty(QStringLiteral("width")));
    double h = value::number(bag.getProperty(QStringLiteral("height")));
    if (!std::isfinite(w))
        w = 0;
    if (!std::isfinite(h))
        h = 0;
    // Set before the lookups, so a node without a picture still gets its box; normalized() turns a
    // width of -40 into the span -40..0.
    node->setHitBox(QRectF(0, 0, w, h).normalized());
    IBoard *board = getManager();
    auto *bar = board && board->toolManager()
        ? dynamic_cast<_menuBrideStamps *>(board->toolManager()->getMenu(QStringLiteral("Stamp")))
        : nullptr;
    if (!bar)
        return;
    const double type = value::number(bag.getProperty(QStringLiteral("type")));
    const Graphics *picture = std::isfinite(type) && std::trunc(type) == type ? bar->getStampAsset(int(type)) : nullptr;
    if (!picture)
        return;
    auto *stamp = new StampPicture(picture, node);
    node->__stamp = stamp;
    node->__stampIndex = int(type);
    stamp->setBox(w, h);
    const qint64 fill = BoxTool::colour(bag, QStringLiteral("fillColor"));
    stamp->setTint(fill == -1 ? QColor() : QColor::fromRgb(QRgb(fill)));
}

} // namespace meetingboard
