/*
 * Keeps the list of selected shapes and the one editor shown for them, and turns pointer drags and
 * arrow keys into moves. The focus methods look up an editor, hide the last one, fill and show the
 * new one, and announce the change. A drag runs from startSingleDrag through handleMouseMove to
 * releaseDrag: the moves change only the property bag and the node, and the release saves. Arrow
 * keys go through moveSelection, which saves a lone shape itself but sends a group as one batch.
 */
#include "SelectionManager.h"

#include "BoardEventDispatcher.h"
#include "IBoardConnection.h"
#include "DisplayNode.h"
#include "IBoard.h"
#include "editors/IWhiteboardEditor.h"
#include "ShapeManager.h"
#include "ShapeRef.h"
#include "ToolManager.h"
#include "WhiteboardTool.h"
#include "GroupShapeRef.h"

#include <cmath>

namespace meetingboard {

static const QString kX = QStringLiteral("x");
static const QString kY = QStringLiteral("y");

SelectionManager::SelectionManager(IBoard *board, IBoardConnection *connection, QGraphicsItem *editorArea)
    : m_board(board), m_connection(connection), m_editorArea(editorArea)
{
}

SelectionManager::~SelectionManager() = default; // the editors belong to the board

bool SelectionManager::isSelected(const ShapeRef *shape) const
{
    for (const ShapePtr &s : m_selection) {
        if (s.get() == shape)
            return true;
    }
    return false;
}

// An empty selection counts as not the same type, which lets focusMultiple call first() right
// after this test.
bool SelectionManager::areShapesSameType() const
{
    if (m_selection.isEmpty())
        return false;
    for (const ShapePtr &s : m_selection) {
        if (s->shapeType != m_selection.first()->shapeType)
            return false;
    }
    return true;
}

IWhiteboardEditor *SelectionManager::getEditor(const QString &name)
{
    IWhiteboardEditor *e = name.isEmpty() ? nullptr : m_board->getEditor(name);
    // Having neither parent nor scene marks an editor that has not been used yet; later calls
    // leave its visibility and parent alone.
    if (e && !e->parentItem() && !e->scene()) {
        e->setVisible(false);
        e->setParentItem(m_editorArea);
    }
    return e;
}

void SelectionManager::selectionChanged()
{
    if (BoardEventDispatcher *d = m_board->shapeEvents())
        d->dispatchEvent(WhiteboardEvent(WhiteboardEvent::SELECTION_CHANGE));
}

// Resets the shown editor and forgets it; the selection itself stays. `tellBar` is false when a
// focus method is about to show another editor.
void SelectionManager::hideEditor(bool tellBar)
{
    if (!m_lastEditor)
        return;
    m_lastEditor->setVisible(false);
    m_lastEditor->setPos(0, 0);
    m_lastEditor->onDeselect();
    m_lastEditor->clear();
    m_lastEditor = nullptr;
    if (tellBar)
        m_board->toolManager()->onDisposeEditor();
}

void SelectionManager::focusSingleShape(const ShapePtr &shape)
{
    if (!m_board->enableSelection() || !shape || !shape->tool())
        return;
    IWhiteboardEditor *editor = getEditor(shape->tool()->editor);
    if (!editor)
        return;
    // The lookup above comes first, so a missing editor leaves the present one up. Hiding must
    // precede onSelect: both selections may use the same editor object, and hiding afterwards
    // would clear it.
    hideEditor(false);
    m_board->toolManager()->showMenu(shape->tool()->getName(), shape);
    editor->onSelect(shape);
    const PropertyBag &bag = shape->propertyBag();
    editor->setPos(value::number(bag.getProperty(kX)), value::number(bag.getProperty(kY)));
    editor->setVisible(true);
    m_lastEditor = editor;
    m_selection = {shape};
    // Sent last, so a listener that asks for the selection or the shown editor gets the new ones.
    selectionChanged();
}

void SelectionManager::focusMultiple(const QList<ShapePtr> &shapes)
{
    if (!m_board->enableSelection())
        return;
    IWhiteboardEditor *editor = getEditor(QStringLiteral("BasicEditor"));
    if (!editor)
        return;
    hideEditor(false);
    m_selection = shapes;
    editor->onSelectMultiple(shapes);
    editor->setVisible(true);
    m_lastEditor = editor;
    selectionChanged();
    if (areShapesSameType() && m_selection.first()->tool())
        m_board->toolManager()->showMenu(m_selection.first()->tool()->getName(),
                                         std::make_shared<GroupShapeRef>(m_selection));
}

void SelectionManager::addShapeToFocus(const ShapePtr &shape)
{
    if (shape && !isSelected(shape.get()))
        m_selection.append(shape);
}

void SelectionManager::refocus()
{
    hideEditor(true);
    if (m_selection.size() == 1) {
        // The copy keeps the shape alive while the list is emptied. If focusSingleShape then finds
        // no editor, the selection stays empty.
        const ShapePtr one = m_selection.first();
        m_selection.clear();
        focusSingleShape(one);
    } else if (m_selection.size() > 1) {
        focusMultiple(QList<ShapePtr>(m_selection));
    }
}

void SelectionManager::disposeEditor()
{
    if (!m_lastEditor)
        return;
    hideEditor(true);
    m_selection.clear();
    selectionChanged();
}

void SelectionManager::removeShapeFromFocus(const ShapePtr &shape)
{
    if (m_selection.removeAll(shape) > 0)
        refocus();
}

void SelectionManager::startSingleDrag(const ShapePtr &shape)
{
    if (!shape || !shape->sprite)
        return;
    disposeEditor();
    m_board->toolManager()->setTool(QStringLiteral("Select"));
    const QPointF p = m_board->pointerOnDrawingLayer();
    // The offsets hold where in the node the pointer took it: a pointer at 110 over a node at 100
    // gives 10, and a later pointer at 125.7 gives trunc(115.7) = 115, before any correction.
    m_drags.append({shape, p.x() - shape->sprite->x(), p.y() - shape->sprite->y()});
}

void SelectionManager::handleMouseMove(const QPointF &pos)
{
    if (m_lastEditor)
        m_lastEditor->onMouseMove();
    if (m_drags.size() != 1)
        return;
    const Drag &d = m_drags.first();
    DisplayNode *node = d.shape->sprite;
    if (!node)
        return;
    double nx = std::trunc(pos.x() - d.xo), ny = std::trunc(pos.y() - d.yo);
    // Drawn bounds relative to the origin: keep the left and top edges on the board.
    const QRectF drawn = node->contentRect().translated(-node->pos());
    // Shapes can draw left of or above their origin. With drawn.left() at -3 and nx at 1 the edge
    // would be at -2, so nx becomes 3 and the edge lands on 0.
    if (drawn.left() + nx < 0)
        nx -= drawn.left() + nx;
    if (drawn.top() + ny < 0)
        ny -= drawn.top() + ny;
    nx += m_board->getXCorrectionFromValue(nx);
    ny += m_board->getYCorrectionFromValue(ny);
    nx += m_board->getXCorrectionFromValue(drawn.right() + nx);
    ny += m_board->getYCorrectionFromValue(drawn.bottom() + ny);
    node->setPos(nx, ny);
    PropertyBag &bag = d.shape->propertyBag();
    bag.setProperty(kX, nx);
    bag.setProperty(kY, ny);
    if (ShapeManager *shapes = m_board->shapeManager())
        shapes->resetBounds(true);
}

void SelectionManager::releaseDrag()
{
    if (m_lastEditor)
        m_lastEditor->onMouseUp();
    if (m_drags.isEmpty())
        return;
    const QList<Drag> drags = m_drags;
    // Emptied before the saves and the refocus, so isDragging() is already false for whatever they
    // trigger.
    m_drags.clear();
    for (const Drag &d : drags) {
        if (d.shape->sprite) {
            const PropertyBag &bag = d.shape->propertyBag();
            d.shape->sprite->setPos(value::number(bag.getProperty(kX)), value::number(bag.getProperty(kY)));
        }
        d.shape->saveWithoutSync(true);
    }
    if (drags.size() == 1)
        focusSingleShape(drags.first().shape);
    if (ShapeManager *shapes = m_board->shapeManager())
        shapes->resetBounds(false);
}

QRectF SelectionManager::groupBounds(const QList<ShapePtr> &shapes)
{
    QRectF u;
    for (const ShapePtr &s : shapes) {
        if (s->sprite)
            u = u.united(s->sprite->contentRect());
    }
    // The edges are rounded, not the size: 0.4 to 10.6 becomes 0 to 11, width 11, where rounding
    // the width 10.2 would give 10.
    const int l = value::roundHalfUp(u.left()), t = value::roundHalfUp(u.top());
    return QRectF(l, t, value::roundHalfUp(u.right()) - l, value::roundHalfUp(u.bottom()) - t);
}

void SelectionManager::keyNavigate(int key)
{
    const double step = m_board->isKeyDown(Qt::Key_Shift) ? 10 : 1;
    if (key == Qt::Key_Up)
        moveSelection(0, -step);
    else if (key == Qt::Key_Down)
        moveSelection(0, step);
    else if (key == Qt::Key_Left)
        moveSelection(-step, 0);
    else if (key == Qt::Key_Right)
        moveSelection(step, 0);
    if (ShapeManager *shapes = m_board->shapeManager())
        shapes->resetBounds(false);
}

void SelectionManager::moveSelection(double dx, double dy)
{
    if (m_selection.isEmpty())
        return;
    if (m_selection.size() == 1) {
        const ShapePtr s = m_selection.first();
        if (!s->sprite)
            return;
        const QRectF r = s->sprite->contentRect();
        PropertyBag &bag = s->propertyBag();
        if (dx != 0) {
            dx += m_board->getXCorrectionFromValue(r.left() + dx);
            bag.setProperty(kX, value::number(bag.getProperty(kX)) + dx);
        }
        if (dy != 0) {
            dy += m_board->getYCorrectionFromValue(r.top() + dy);
            bag.setProperty(kY, value::number(bag.getProperty(kY)) + dy);
        }
        s->sprite->setPos(value::number(bag.getProperty(kX)), value::number(bag.getProperty(kY)));
        s->saveWithoutSync(true);
        return;
    }
    const QRectF g = groupBounds(m_selection);
    // Both edges are checked in turn with the running dx. For a group from 5 to 25 and a dx of -10
    // the first question is about -5; if the answer is 5, dx becomes -5 and the second question is
    // about 20.
    dx += m_board->getXCorrectionFromValue(g.x() + dx);
    dx += m_board->getXCorrectionFromValue(g.x() + g.width() + dx);
    dy += m_board->getYCorrectionFromValue(g.y() + dy);
    dy += m_board->getYCorrectionFromValue(g.y() + g.height() + dy);
    QStringList ids;
    for (const ShapePtr &s : std::as_const(m_selection)) {
        PropertyBag &bag = s->propertyBag();
        const double x = value::number(bag.getProperty(kX)) + dx, y = value::number(bag.getProperty(kY)) + dy;
        bag.setProperty(kX, x);
        bag.setProperty(kY, y);
        if (s->sprite)
            s->sprite->setPos(x, y);
        // The batch's echo comes back as property updates, so each expected value is registered
        // before batchDrag sends the move. Slots ".0" and ".1" are those of "x" and "y"; an axis
        // that does not move is not registered.
        if (dx != 0)
            m_connection->registerIgnorableSync(s->sID + QStringLiteral(".0"), x, s.get());
        if (dy != 0)
            m_connection->registerIgnorableSync(s->sID + QStringLiteral(".1"), y, s.get());
        ids << s->sID;
    }
    if (dx != 0 || dy != 0)
        m_connection->batchDrag(ids, dx, dy);
    // The editor was laid out for the old positions, so the selection is focused again.
    refocus();
}

} // namespace meetingboard
