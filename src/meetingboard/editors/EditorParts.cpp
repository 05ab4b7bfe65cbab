/*
 * Supplies the drawing and hit testing that the selection editors share. The items accept no mouse
 * buttons; an editor instead asks hookContains or HitArea::takes whether the pointer is on them.
 * Both work in the editor's coordinates, so callers subtract the editor's position first.
 */
#include "EditorParts.h"

#include "../DisplayNode.h"
#include "../PropertyBag.h"

#include <QBrush>
#include <QGraphicsDropShadowEffect>
#include <QPen>
#include <cmath>

namespace meetingboard::editor {

QGraphicsRectItem *makeHook(QGraphicsItem *parent)
{
    auto *hook = new QGraphicsRectItem(0, 0, 6, 6, parent);
    hook->setPen(QPen(Qt::black, 2));
    hook->setBrush(QColor(0xFF, 0xFF, 0xFF));
    hook->setAcceptedMouseButtons(Qt::NoButton);
    return hook;
}

void placeHook(QGraphicsRectItem *hook, double x, double y)
{
    // Half of the 6 pixel side, so that the square is centred on the point.
    hook->setPos(x - 3, y - 3);
}

// The bounding rectangle includes the 2 pixel pen, giving 8 by 8, and the slack makes it 10 by 10.
// A hook placed at (50, 50) therefore takes points from 45 to 55 on both axes.
bool hookContains(const QGraphicsItem *hook, const QPointF &inParent)
{
    // The square and its outline, with a pixel to spare for a finger.
    return hook->isVisible() && hook->mapRectToParent(hook->boundingRect()).adjusted(-1, -1, 1, 1).contains(inParent);
}

void HitArea::make(QGraphicsItem *parent, bool filled, const QColor &line)
{
    outer = new QGraphicsRectItem(parent);
    inner = new QGraphicsRectItem(parent);
    QColor c = line;
    // Black is drawn faintly; another line colour gives a solid outer outline. The inner outline
    // has opacity 0.1 either way.
    c.setAlphaF(line == Qt::black ? 0.4 : 1.0);
    outer->setPen(QPen(c, 1));
    outer->setBrush(Qt::NoBrush);
    c.setAlphaF(0.1);
    inner->setPen(QPen(c, 1));
    inner->setBrush(filled ? QBrush(QColor(0, 0, 0, 0)) : QBrush(Qt::NoBrush));
    outer->setAcceptedMouseButtons(Qt::NoButton);
    inner->setAcceptedMouseButtons(Qt::NoButton);
    erase();
}

void HitArea::draw(double width, double height)
{
    w = width;
    h = height;
    shown = true;
    // A shape dragged past its origin has a negative size. Normalizing turns a width of -30 into a
    // box from -30 to 0.
    outer->setRect(QRectF(0, 0, w, h).normalized());
    inner->setRect(QRectF(1, 1, w - 2, h - 2).normalized());
    outer->setVisible(true);
    inner->setVisible(true);
}

void HitArea::erase()
{
    shown = false;
    w = h = 0;
    // The pointers are null until make has run, so erase may be called before it.
    if (outer) {
        outer->setRect(QRectF());
        outer->setVisible(false);
    }
    if (inner) {
        inner->setRect(QRectF());
        inner->setVisible(false);
    }
}

bool HitArea::takes(const QPointF &p, bool outlinesOnly) const
{
    if (!shown)
        return false;
    const QRectF box = QRectF(0, 0, w, h).normalized();
    if (!box.adjusted(-1, -1, 1, 1).contains(p))
        return false;
    if (!outlinesOnly)
        return true;
    // Leaves a frame along the border. For a 100 by 50 box, (2, 25) is taken and (50, 25) is not.
    return !box.adjusted(3, 3, -3, -3).contains(p);
}

void setGlow(DisplayNode *sprite, const QColor &colour, double opacity, double blur)
{
    if (!sprite)
        return;
    auto *glow = new QGraphicsDropShadowEffect;
    QColor c = colour;
    c.setAlphaF(opacity);
    glow->setColor(c);
    glow->setBlurRadius(blur);
    glow->setOffset(0, 0);
    sprite->setGraphicsEffect(glow); // replaces (and deletes) any earlier one
}

void removeFilters(QGraphicsItem *item)
{
    if (item && item->graphicsEffect())
        item->setGraphicsEffect(nullptr);
}

double num(const PropertyBag &bag, const QString &name)
{
    // NaN and infinity become 0, so they cannot spread into positions and sizes.
    const double d = value::number(bag.getProperty(name));
    return std::isfinite(d) ? d : 0;
}

} // namespace meetingboard::editor
