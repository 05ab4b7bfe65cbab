// ShapeManager: staged selection, bounds, pointer presses, removal and clear.
#include "ShapeManager.h"

#include "BoardEventDispatcher.h"
#include "DisplayNode.h"
#include "IBoard.h"
#include "ISelectionManager.h"
#include "IStageManager.h"
#include "RuntimeLayer.h"
#include "ShapeRef.h"
#include "ToolManager.h"
#include "WhiteboardTool.h"

namespace meetingboard {

// A shape that is already drawn is selected at once. Otherwise its id waits in m_stagedSingle for
// checkStaged(), replacing an id staged earlier.
void ShapeManager::stagedFocus(const QString &sID)
{
    const ShapePtr shape = getShape(sID);
    if (shape && shape->isDrawn) {
        if (ISelectionManager *selection = m_board->selection())
            selection->focusSingleShape(shape);
        return;
    }
    m_stagedSingle = sID;
}

// An empty list leaves whatever is staged untouched. One id takes the single path and drops a
// waiting list, while two or more ids drop a waiting single id, so the newer request wins.
void ShapeManager::stagedFocusMultiple(const QStringList &sIDs)
{
    if (sIDs.isEmpty())
        return;
    if (sIDs.size() == 1) {
        m_stagedList.clear();
        stagedFocus(sIDs.first());
    } else {
        m_stagedSingle.clear();
        m_stagedList = sIDs;
    }
    // Several ids were only stored above, so this check selects them right away when all of them
    // are already drawn.
    checkStaged();
}

// Tries the single id first, then the list. The list is all or nothing: with "a" drawn and "b"
// not, the loop returns and both stay staged until a later call finds both drawn.
void ShapeManager::checkStaged()
{
    ISelectionManager *selection = m_board->selection();
    if (!m_stagedSingle.isEmpty()) {
        const ShapePtr shape = getShape(m_stagedSingle);
        if (shape && shape->isDrawn) {
            // Both stages are emptied before the selection is called, so a call back into
            // checkStaged() finds nothing to select a second time.
            m_stagedSingle.clear();
            m_stagedList.clear();
            if (selection)
                selection->focusSingleShape(shape);
            return;
        }
    }
    if (m_stagedList.isEmpty())
        return;
    QList<ShapePtr> shapes;
    for (const QString &id : std::as_const(m_stagedList)) {
        const ShapePtr shape = getShape(id);
        if (!shape || !shape->isDrawn)
            return;
        shapes << shape;
    }
    m_stagedList.clear();
    if (selection)
        selection->focusMultiple(shapes);
}

// Fits the base to the right and bottom edges of the content. With grow, or during a selection
// drag, it can only get larger: a base of 800 by 600 and content reaching 900 by 500 give 900 by
// 600. Without them the content edges are passed on as they are, so the base can shrink too.
void ShapeManager::resetBounds(bool grow)
{
    IStageManager *stage = m_board->stage();
    if (!stage)
        return;
    const QRectF b = stage->drawingLayerBounds();
    const double right = b.isNull() ? 0 : b.right();
    const double bottom = b.isNull() ? 0 : b.bottom();
    ISelectionManager *selection = m_board->selection();
    if (grow || (selection && selection->isDragging())) {
        double w = stage->lastBaseWidth(), h = stage->lastBaseHeight();
        bool grew = false;
        if (right > w) {
            w = right;
            grew = true;
        }
        if (bottom > h) {
            h = bottom;
            grew = true;
        }
        if (grew)
            stage->resizeBase(w, h);
        return;
    }
    stage->setDrawingLayerSize(right, bottom);
    stage->resizeBase(right, bottom);
}

ISelectionManager *ShapeManager::getSelectionManager() const
{
    return m_board->selection();
}

double ShapeManager::getWidth() const
{
    return m_board->stage() ? m_board->stage()->getWidth() : 0;
}

double ShapeManager::getHeight() const
{
    return m_board->stage() ? m_board->stage()->getHeight() : 0;
}

void ShapeManager::handleClick()
{
    if (ISelectionManager *selection = m_board->selection())
        selection->releaseDrag();
}

void ShapeManager::onMouseMove(const QPointF &onRuntimeLayer)
{
    if (ISelectionManager *selection = m_board->selection())
        selection->handleMouseMove(onRuntimeLayer);
}

// Accepts a press only when the node is the current sprite of a shape registered here, so a node
// whose shape is not in m_shapes is ignored.
void ShapeManager::handleNodePress(DisplayNode *node, bool onNodeItself, bool onTextField, bool shift)
{
    if (!node || !node->shape)
        return;
    const ShapePtr shape = getShape(node->shape->sID);
    if (!shape || shape->sprite != node)
        return;
    ISelectionManager *selection = m_board->selection();
    const QList<ShapePtr> selected = selection ? selection->selectedShapes() : QList<ShapePtr>();
    // The first selected shape decides this, not the pressed one: a press on a text field counts
    // as text editing only while a Text shape leads the selection.
    const bool textEditing = onTextField && !selected.isEmpty() && selected.first()->tool()
        && selected.first()->tool()->getName() == QLatin1String("Text");
    WhiteboardTool *active = m_board->toolManager()->getSelectedToolClass();
    const bool selecting = active && active->getName() == QLatin1String("Select");
    // In these modes the press ends here even if nothing gets selected, so it never starts a new
    // shape.
    if (selecting || textEditing) {
        if (onNodeItself && m_board->enableSelection() && selection) {
            if (shift && !selected.isEmpty()) {
                selection->addShapeToFocus(shape);
                selection->refocus();
            } else {
                selection->startSingleDrag(shape);
            }
        }
        return;
    }
    // With another tool the press is treated like one on the empty board, which lets a new shape
    // begin on top of an existing one.
    if (IStageManager *stage = m_board->stage())
        stage->onMouseDown();
}

void ShapeManager::removeShape(const ShapePtr &shape)
{
    if (!shape)
        return;
    if (shape->sprite) {
        // The node leaves the layer before it is deleted, and sprite is nulled so that listeners
        // of the event below do not meet a dangling pointer.
        DisplayNode *node = shape->sprite;
        m_runtime->remove(node);
        shape->sprite = nullptr;
        delete node;
    }
    m_order.removeOne(shape);
    if (m_changedSet.remove(shape.get()))
        m_changed.removeOne(shape);
    // Sent while the id is still in m_shapes, so a listener can look the shape up, although it has
    // already left m_order.
    dispatchShapeEvent(events::ShapeEvent::SHAPE_DELETED, shape);
    m_shapes.remove(shape->sID);
    if (ISelectionManager *selection = m_board->selection())
        selection->disposeEditor();
    m_board->toolManager()->setTool(QStringLiteral("Select"));
    resetBounds();
}

void ShapeManager::clear()
{
    // A ShapePtr held elsewhere outlives this call, so each shape lets go of its node before the
    // layer is emptied.
    for (const ShapePtr &s : std::as_const(m_order))
        s->sprite = nullptr;
    m_runtime->clear();
    m_shapes.clear();
    m_order.clear();
    m_changed.clear();
    m_changedSet.clear();
    if (ISelectionManager *selection = m_board->selection())
        selection->disposeEditor();
    resetBounds();
    m_board->toolManager()->setTool(QStringLiteral("Select"));
    if (BoardEventDispatcher *d = m_board->shapeEvents())
        d->dispatchEvent(WhiteboardEvent(WhiteboardEvent::SELECTION_CHANGE));
}

} // namespace meetingboard
