/*
 * Edits a line by the hooks at its two ends. The editor sits at the line's start, so the first
 * hook is at (0, 0) and the second at (width, height), either of which may be negative. A press
 * chooses m_dragNode, move steps write the geometry into the shape's bag and redraw it, and the
 * release saves once.
 */
#include "LineEditor.h"

#include "EditorParts.h"
#include "../DisplayNode.h"
#include "../IBoard.h"
#include "../ShapeManager.h"
#include "../ShapeRef.h"

namespace meetingboard {

using editor::num;

static const QString kX = QStringLiteral("x");
static const QString kY = QStringLiteral("y");
static const QString kW = QStringLiteral("width");
static const QString kH = QStringLiteral("height");

LineEditor::LineEditor(IBoard *owner)
    : IWhiteboardEditor(owner), m_hook1(editor::makeHook(this)), m_hook2(editor::makeHook(this))
{
    clear();
}

QList<ShapePtr> LineEditor::shapes() const
{
    return _shape ? QList<ShapePtr>{_shape} : QList<ShapePtr>{};
}

void LineEditor::onSelect(const ShapePtr &shape)
{
    if (!shape)
        return;
    _shape = shape;
    editor::placeHook(m_hook1, 0, 0);
    placeEnd();
}

void LineEditor::placeEnd()
{
    const PropertyBag &bag = _shape->propertyBag();
    editor::placeHook(m_hook2, num(bag, kW), num(bag, kH));
}

void LineEditor::clear()
{
    m_hook1->setPos(0, 0);
    m_hook2->setPos(0, 0);
}

bool LineEditor::onMouseDown()
{
    if (!_shape || !isVisible())
        return false;
    const QPointF l = m_owner->pointerOnDrawingLayer() - pos();
    // The end hook is tried first, so on a line so short that the hooks overlap, a press changes
    // its size and leaves the start alone.
    if (editor::hookContains(m_hook2, l))
        m_dragNode = m_hook2;
    else if (editor::hookContains(m_hook1, l))
        m_dragNode = m_hook1;
    return m_dragNode != nullptr;
}

void LineEditor::onMouseMove()
{
    if (!m_dragNode || !_shape)
        return;
    const ShapePtr shape = _shape;
    PropertyBag &bag = shape->propertyBag();
    const QPointF p = m_owner->pointerOnDrawingLayer();
    if (m_dragNode == m_hook1) {
        const double nx = p.x() + m_owner->getXCorrectionFromValue(p.x());
        const double ny = p.y() + m_owner->getYCorrectionFromValue(p.y());
        // The old start must be read before the bag and the sprite are moved, as the size change
        // is measured from it.
        const double sx = shape->sprite ? shape->sprite->x() : num(bag, kX);
        const double sy = shape->sprite ? shape->sprite->y() : num(bag, kY);
        // Moving the start by some amount takes the same amount off the size, which holds the far
        // end still. From x 100 and width 50, a start at 120 gives width 30, and the end stays at
        // 150.
        bag.setProperty(kW, num(bag, kW) + (sx - nx));
        bag.setProperty(kH, num(bag, kH) + (sy - ny));
        bag.setProperty(kX, nx);
        bag.setProperty(kY, ny);
        if (shape->sprite)
            shape->sprite->setPos(nx, ny);
        setPos(nx, ny);
    } else {
        const QPointF l = p - pos();
        // The size is measured from the editor's origin, but the correction is asked for with the
        // board position, since it depends on where the pointer is on the board.
        bag.setProperty(kW, l.x() + m_owner->getXCorrectionFromValue(p.x()));
        bag.setProperty(kH, l.y() + m_owner->getYCorrectionFromValue(p.y()));
    }
    shape->redraw();
    // The redraw may place the editor anew, so the shape under drag is put back before placeEnd
    // reads its size.
    _shape = shape;
    placeEnd();
    if (ShapeManager *shapes = m_owner->shapeManager())
        shapes->resetBounds(true);
}

void LineEditor::onMouseUp()
{
    if (!m_dragNode)
        return;
    // Must run before m_dragNode is cleared, or the release point would be lost.
    onMouseMove();
    m_dragNode = nullptr;
    if (_shape) {
        // The local copy keeps the shape alive through save, even if _shape changes meanwhile.
        const ShapePtr shape = _shape;
        shape->save();
    }
}

} // namespace meetingboard
