/*
 * Marks a selected stroke with a glow and lets it be dragged from anywhere in its drawn bounds.
 * onSelect sizes the area from the sprite's content, and a press inside it is handed to the
 * selection manager, which carries out the move. That is why the move and release handlers here
 * are empty.
 */
#include "BlankEditor.h"

#include "../DisplayNode.h"
#include "../IBoard.h"
#include "../ISelectionManager.h"
#include "../ShapeRef.h"

namespace meetingboard {

BlankEditor::BlankEditor(IBoard *owner) : IWhiteboardEditor(owner)
{
    m_area.make(this, true);
}

QList<ShapePtr> BlankEditor::shapes() const
{
    return _shape ? QList<ShapePtr>{_shape} : QList<ShapePtr>{};
}

void BlankEditor::onSelect(const ShapePtr &shape)
{
    if (!shape)
        return;
    _shape = shape;
    // Without a sprite there are no drawn bounds to measure, so the shape is kept but gets no glow
    // or area.
    if (!shape->sprite)
        return;
    editor::setGlow(shape->sprite, Qt::black, 0.4, 4);
    const QRectF drawn = shape->sprite->contentRect();
    m_area.draw(drawn.width(), drawn.height());
}

void BlankEditor::onDeselect()
{
    if (_shape && _shape->sprite)
        editor::removeFilters(_shape->sprite);
    m_area.erase();
}

bool BlankEditor::onMouseDown()
{
    if (!_shape || !isVisible() || !m_area.takes(m_owner->pointerOnDrawingLayer() - pos(), false))
        return false;
    if (ISelectionManager *selection = m_owner->selection())
        selection->startSingleDrag(_shape);
    return true;
}

} // namespace meetingboard
