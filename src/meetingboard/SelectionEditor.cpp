/*
 * Draws a dashed outline around the union of the selected shapes' drawn bounds, measured when a
 * selection is set and not followed afterwards.
 */
#include "SelectionEditor.h"

#include "DisplayNode.h"
#include "ShapeRef.h"

#include <QPen>

namespace meetingboard {

SelectionEditor::SelectionEditor(QString name, QGraphicsItem *parent) : QGraphicsRectItem(parent), m_name(std::move(name))
{
    QPen pen(QColor(0x33, 0x99, 0xFF));
    pen.setStyle(Qt::DashLine);
    // A cosmetic pen keeps its width on screen whatever the view's zoom.
    pen.setCosmetic(true);
    setPen(pen);
    setBrush(Qt::NoBrush);
    setVisible(false);
    // Accepting no buttons lets presses on the outline reach the items beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
}

void SelectionEditor::onSelect(const ShapePtr &shape)
{
    m_shapes = {shape};
    layAround();
}

void SelectionEditor::onSelectMultiple(const QList<ShapePtr> &shapes)
{
    m_shapes = shapes;
    layAround();
}

void SelectionEditor::onDeselect()
{
    m_shapes.clear();
}

void SelectionEditor::clear()
{
    setRect(QRectF());
}

void SelectionEditor::layAround()
{
    QRectF bounds;
    for (const ShapePtr &s : std::as_const(m_shapes)) {
        if (s && s->sprite)
            bounds = bounds.united(s->sprite->contentRect());
    }
    setPos(0, 0);
    setRect(bounds.adjusted(-3, -3, 3, 3));
}

} // namespace meetingboard
