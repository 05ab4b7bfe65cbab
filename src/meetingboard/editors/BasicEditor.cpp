/*
 * Draws a box around several selected shapes and drags them as one. onSelectMultiple places the
 * box, onMouseDown records where it was grabbed, and each move step shifts the shapes' properties,
 * their sprites and the box by the same amount. The release runs one last step, then reports the
 * whole displacement to the connection in a single call. Positions are in drawing layer
 * coordinates, while the box rectangle is relative to the editor's own position.
 */
#include "BasicEditor.h"

#include "EditorParts.h"
#include "../DisplayNode.h"
#include "../IBoard.h"
#include "../IBoardConnection.h"
#include "../SelectionManager.h"
#include "../ShapeManager.h"
#include "../ShapeRef.h"

#include <QBrush>
#include <QGraphicsDropShadowEffect>
#include <QPen>

namespace meetingboard {

using editor::num;

static const QString kX = QStringLiteral("x");
static const QString kY = QStringLiteral("y");

BasicEditor::BasicEditor(IBoard *owner) : IWhiteboardEditor(owner), m_box(new QGraphicsRectItem(this))
{
    m_box->setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    m_box->setBrush(QColor(0xFF, 0xFF, 0xFF, 0));
    m_box->setAcceptedMouseButtons(Qt::NoButton);
    auto *glow = new QGraphicsDropShadowEffect;
    glow->setColor(QColor(0xEE, 0xEE, 0xEE));
    glow->setBlurRadius(3);
    glow->setOffset(0, 0);
    setGraphicsEffect(glow);
    clear();
}

QRectF BasicEditor::box() const
{
    return m_box->isVisible() ? m_box->rect().translated(pos()) : QRectF();
}

void BasicEditor::onSelectMultiple(const QList<ShapePtr> &shapes)
{
    _shapes = shapes;
    const QRectF g = SelectionManager::groupBounds(shapes);
    setPos(g.x(), g.y());
    m_box->setRect(0, 0, g.width(), g.height());
    m_box->setVisible(true);
}

void BasicEditor::clear()
{
    // Only the box goes. The shapes and the drag state stay, so a drag under way can go on when
    // the box is placed again.
    m_box->setRect(QRectF());
    m_box->setVisible(false);
}

bool BasicEditor::onMouseDown()
{
    if (_shapes.isEmpty() || !isVisible() || !m_box->isVisible())
        return false;
    const QPointF l = m_owner->pointerOnDrawingLayer() - pos();
    // One pixel of slack on every side makes the thin border easier to hit.
    if (!m_box->rect().adjusted(-1, -1, 1, 1).contains(l))
        return false;
    // xo and yo hold the grab point inside the box, so the box does not jump to the pointer. ox
    // and oy hold the first shape's start, from which the release works out the total move.
    xo = l.x();
    yo = l.y();
    const PropertyBag &first = _shapes.first()->propertyBag();
    ox = num(first, kX);
    oy = num(first, kY);
    _inDrag = true;
    return true;
}

void BasicEditor::onMouseMove()
{
    if (!_inDrag)
        return;
    const QPointF p = m_owner->pointerOnDrawingLayer();
    double nx = p.x() - xo, ny = p.y() - yo;
    // The left and top edges are corrected first, then the right and bottom edges starting from
    // that result, so the second correction has the last word.
    nx += m_owner->getXCorrectionFromValue(nx);
    ny += m_owner->getYCorrectionFromValue(ny);
    const QRectF g = SelectionManager::groupBounds(_shapes);
    nx += m_owner->getXCorrectionFromValue(nx + g.width());
    ny += m_owner->getYCorrectionFromValue(ny + g.height());
    // The step is old position minus new, hence the subtractions below. With the box at x 100,
    // grabbed at 10 and the pointer at 150, nx is 140 without corrections, dx is -40, and each
    // shape moves 40 to the right.
    const double dx = x() - nx, dy = y() - ny;
    for (const ShapePtr &s : std::as_const(_shapes)) {
        PropertyBag &bag = s->propertyBag();
        bag.setProperty(kX, num(bag, kX) - dx);
        bag.setProperty(kY, num(bag, kY) - dy);
        if (s->sprite)
            s->sprite->setPos(s->sprite->x() - dx, s->sprite->y() - dy);
    }
    if (ShapeManager *shapes = m_owner->shapeManager())
        shapes->resetBounds(true);
    // Has to come after dx and dy are taken, because they are measured from the old position.
    setPos(nx, ny);
}

void BasicEditor::onMouseUp()
{
    if (!_inDrag)
        return;
    // Applies the release point while _inDrag is still true; after it is cleared, onMouseMove
    // would return at once.
    onMouseMove();
    _inDrag = false;
    if (_shapes.isEmpty())
        return;
    // Every shape was shifted by the same steps, so the first one's displacement stands for the
    // whole group.
    const double DX = num(_shapes.first()->propertyBag(), kX) - ox;
    const double DY = num(_shapes.first()->propertyBag(), kY) - oy;
    IBoardConnection *connection = m_owner->connection();
    QStringList ids;
    for (const ShapePtr &s : std::as_const(_shapes)) {
        PropertyBag &bag = s->propertyBag();
        const double x = num(bag, kX), y = num(bag, kY);
        if (s->sprite)
            s->sprite->setPos(x, y);
        // The expected values are registered before batchDrag sends the move, and only for an axis
        // that changed.
        if (connection && DX != 0)
            connection->registerIgnorableSync(s->sID + QStringLiteral(".0"), x, s.get());
        if (connection && DY != 0)
            connection->registerIgnorableSync(s->sID + QStringLiteral(".1"), y, s.get());
        bag.clearDirty(); // no later save sends the move again
        ids << s->sID;
    }
    if (connection)
        connection->batchDrag(ids, DX, DY);
    if (ShapeManager *shapes = m_owner->shapeManager())
        shapes->resetBounds(false);
}

} // namespace meetingboard
