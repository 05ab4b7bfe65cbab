/*
 * Builds shapes from server updates that arrive one slot at a time, and keeps their nodes up to
 * date. sync sends a slot without a dot to syncType and the rest to syncProperty; whichever update
 * makes canDraw() true has the node drawn, placed in the runtime layer and announced. Later
 * property updates redraw that node and collect the shape in m_changed. updateAfterSync has to run
 * after a batch of updates, to refocus a changed selection and empty that collection.
 */
#include "ShapeManager.h"

#include "BoardEventDispatcher.h"
#include "DisplayNode.h"
#include "IBoard.h"
#include "ISelectionManager.h"
#include "RuntimeLayer.h"
#include "ShapeChangeEvent.h"
#include "ShapeRef.h"
#include "ToolManager.h"
#include "WhiteboardTool.h"

#include <cmath>

namespace meetingboard {

ShapeManager::ShapeManager(IBoard *board, RuntimeLayer *runtime, QGraphicsItem *editorLayer)
    : m_board(board), m_runtime(runtime), m_editor(editorLayer)
{
}

ShapeManager::~ShapeManager()
{
    // Others may still hold a ShapePtr, so the shapes must not keep pointing at nodes they do not
    // own.
    for (const ShapePtr &s : std::as_const(m_order))
        s->sprite = nullptr; // the layer owns the nodes
}

// Makes an undrawn shape on first mention, so properties that arrive before the type have
// somewhere to go.
ShapePtr ShapeManager::shapeFor(const QString &sID)
{
    if (ShapePtr s = m_shapes.value(sID))
        return s;
    auto s = std::make_shared<ShapeRef>(sID);
    s->isDrawn = false;
    s->_owner = m_board;
    m_shapes.insert(sID, s);
    m_order.append(s);
    return s;
}

void ShapeManager::sync(const QString &slot, const Value &v)
{
    // Splits at the first dot: "ab.2" is property 2 of shape "ab".
    const qsizetype dot = slot.indexOf(QLatin1Char('.'));
    if (dot < 0)
        syncType(slot, v);
    else
        syncProperty(slot.left(dot), slot.mid(dot + 1), v);
}

void ShapeManager::syncType(const QString &sID, const Value &v)
{
    if (sID.isEmpty())
        return; // "" is the shape being drawn here, never a server's id
    const double id = value::number(v);
    if (!std::isfinite(id) || std::trunc(id) != id)
        return;
    WhiteboardTool *tool = m_board->toolManager()->getTool(id);
    if (!tool || !tool->canInstanciate)
        return; // "Select" makes no shapes, so no server shape is one of its
    ShapePtr shape = shapeFor(sID);
    if (shape->isDrawn && shape->tool() != tool)
        return; // a drawn shape keeps its tool: its node was made for it
    shape->setShapeType(int(id), tool);
    shape->propertyBag().clearDirty();
    if (!shape->isDrawn && shape->canDraw()) {
        drawShape(shape);
        resetBounds();
    }
}

void ShapeManager::syncProperty(const QString &sID, const QString &key, const Value &v)
{
    if (sID.isEmpty())
        return;
    bool ok = false;
    const double k = key.toDouble(&ok);
    if (!ok || !std::isfinite(k) || k < 0 || k > ShapeRef::kMaxPropertyId || std::trunc(k) != k)
        return; // no tool has such a property
    ShapePtr shape = shapeFor(sID);
    const QString name = shape->setProperty(k, v);
    // These values came from the server, so they are not left marked as changes made here.
    shape->propertyBag().clearDirty();
    if (!shape->isDrawn) {
        if (shape->canDraw()) {
            drawShape(shape);
            resetBounds();
        }
        return;
    }
    shape->tool()->drawShape(shape->sprite, shape->propertyBag());
    shape->sprite->graphicsChanged();
    resetBounds();
    if (int(k) == 2 && !name.isEmpty())
        m_runtime->move(shape->sprite, value::number(v)); // a tool without a depth (Select) keeps its node on top
    markChanged(shape);
    if (!name.isEmpty())
        m_board->shapeEvents()->dispatchEvent(ShapeChangeEvent(ShapeChangeEvent::SHAPE_CHANGE, shape, name));
}

void ShapeManager::markChanged(const ShapePtr &shape)
{
    // The set keeps a shape with several updates from being listed twice; the list holds the
    // ShapePtr that keeps its raw pointer valid.
    if (!m_changedSet.contains(shape.get())) {
        m_changedSet.insert(shape.get());
        m_changed.append(shape);
    }
}

void ShapeManager::drawShape(const ShapePtr &shape)
{
    auto *node = new DisplayNode;
    node->setVisible(false);
    node->shape = shape.get();
    WhiteboardTool *tool = shape->tool();
    node->tool = tool;
    PropertyBag &bag = shape->propertyBag();
    if (tool) {
        tool->initShape(node, bag, false);
        tool->drawShape(node, bag);
        node->graphicsChanged();
    }
    // Set before the placing, checkStaged and the event, so that code reached from those finds the
    // shape drawn and its node known.
    shape->isDrawn = true;
    shape->sprite = node;
    const double x = value::number(bag.getProperty(QStringLiteral("x")));
    const double y = value::number(bag.getProperty(QStringLiteral("y")));
    node->setPos(std::isfinite(x) ? x : 0, std::isfinite(y) ? y : 0);
    node->setPressHandler([this](DisplayNode *n, bool onNode, bool onText, bool shift) {
        handleNodePress(n, onNode, onText, shift);
    });
    m_runtime->place(node, value::number(bag.getProperty(QStringLiteral("depth"))));
    checkStaged();
    dispatchShapeEvent(events::ShapeEvent::NEW_SHAPE, shape);
}

void ShapeManager::dispatchShapeEvent(const QString &type, const ShapePtr &shape)
{
    if (BoardEventDispatcher *d = m_board->shapeEvents())
        d->dispatchEvent(events::ShapeEvent(type, shape));
}

void ShapeManager::updateAfterSync()
{
    ISelectionManager *selection = m_board->selection();
    if (selection) {
        for (const ShapePtr &s : std::as_const(m_changed)) {
            if (selection->isSelected(s.get())) {
                // One refocus rebuilds the editor for the whole selection, so further changed
                // shapes need no look.
                selection->refocus();
                break;
            }
        }
    }
    m_changed.clear();
    m_changedSet.clear();
}

} // namespace meetingboard
