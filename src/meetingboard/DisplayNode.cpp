/*
 * Keeps a node's bounds and content area in step with its drawing, and turns presses into handler
 * calls. A redraw runs through graphicsChanged(), which refits the bounds and then remeasures; a
 * move reaches remeasure() through itemChange(). Either way the layer gets the previous content
 * area along with the node.
 */
#include "DisplayNode.h"

#include "RuntimeLayer.h"
#include "TextField.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace meetingboard {

DisplayNode::DisplayNode(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    // Without this flag Qt sends no position changes to itemChange(), and moves would not be
    // remeasured.
    setFlag(ItemSendsGeometryChanges);
}

DisplayNode::~DisplayNode()
{
    if (layer)
        layer->forget(this);
}

void DisplayNode::graphicsChanged()
{
    const QRectF b = m_graphics.bounds();
    if (b != m_bounds) {
        // The scene must hear of the change while boundingRect() still gives the old area, or its
        // index and repainting go stale.
        prepareGeometryChange();
        m_bounds = b;
    }
    update();
    remeasure();
}

void DisplayNode::setHitBox(const QRectF &box)
{
    if (box == m_hitBox)
        return;
    prepareGeometryChange();
    m_hitBox = box;
}

QRectF DisplayNode::boundingRect() const
{
    if (m_hitBox.isEmpty())
        return m_bounds;
    return m_bounds.isNull() ? m_hitBox : m_bounds | m_hitBox;
}

void DisplayNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    m_graphics.paint(painter);
}

QVariant DisplayNode::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemPositionHasChanged)
        remeasure();
    return QGraphicsItem::itemChange(change, value);
}

void DisplayNode::remeasure()
{
    QRectF r = boundingRect();
    for (const QGraphicsItem *child : childItems()) {
        if (!child->isVisible())
            continue;
        const QRectF c = child->mapRectToParent(child->boundingRect() | child->childrenBoundingRect());
        r = r.isNull() ? c : (c.isNull() ? r : r | c);
    }
    const QRectF before = m_content;
    // Adding pos() turns node coordinates into the parent's: a 10 by 5 drawing at (0, 0) on a node
    // at (100, 50) covers (100, 50) to (110, 55).
    m_content = r.isNull() ? r : r.translated(pos());
    if (layer)
        layer->nodeMeasured(this, before);
}

void DisplayNode::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_press) {
        // An ignored press goes on to the item beneath.
        event->ignore();
        return;
    }
    // Children take no presses of their own, so the press is the node's; it
    // counts as landing on the text field when the field lies under it.
    bool onText = false;
    if (__txt) {
        onText = __txt->contains(mapToItem(__txt, event->pos()));
    }
    m_press(this, true, onText, event->modifiers() & Qt::ShiftModifier);
}

} // namespace meetingboard
