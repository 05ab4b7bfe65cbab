/*
 * Turns board commands into changes to shapes' property bags or requests to the connection. Flips
 * rewrite the bag, move the node at once and save; creation, deletion, pasting and bringing to
 * front are left to the connection. The clipboard holds clones, not shapes, so it outlives a
 * deletion; m_fromCut makes a successful paste empty it. Copy and cut of the selection replace the
 * clipboard, while copyShapes and cutShapes add to it. Each of these ends in a clipboard event,
 * sent once contents and flag are set.
 */
#include "ShapeController.h"

#include "IBoardConnection.h"
#include "DisplayNode.h"
#include "IBoard.h"
#include "ISelectionManager.h"
#include "ShapeManager.h"
#include "ShapeRef.h"
#include "ToolManager.h"
#include "WhiteboardTool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace meetingboard {

static const QString kX = QStringLiteral("x");
static const QString kY = QStringLiteral("y");
static const QString kWidth = QStringLiteral("width");
static const QString kHeight = QStringLiteral("height");

// Reads a value that is not finite as 0, so one bad number cannot spread through the minima,
// offsets and mirrored positions computed below.
static double num(const PropertyBag &bag, const QString &name)
{
    const double d = value::number(bag.getProperty(name));
    return std::isfinite(d) ? d : 0;
}

// Shapes of these tools are not mirrored through a negative size: a lone one is left alone by
// flip, and in a group only its position changes.
static bool keepsItsBox(const ShapePtr &s)
{
    const QString name = s->tool() ? s->tool()->getName() : QString();
    return name == QLatin1String("Text") || name == QLatin1String("Stamp");
}

ShapeController::ShapeController(IBoard *board, IBoardConnection *connection, QObject *parent)
    : BoardEventDispatcher(parent), m_board(board), m_connection(connection)
{
}

bool ShapeController::createShape(const QString &toolName, const Value &properties, QString *error)
{
    if (!m_board->enableCreation())
        return false;
    WhiteboardTool *tool = m_board->toolManager()->getToolByName(toolName);
    if (!tool) {
        if (error)
            *error = QStringLiteral("No such shape type");
        return false;
    }
    // Every required property but "depth" must be given before anything is sent; the first one
    // missing, in the tool's order, is the one named in the error.
    for (const auto &entry : tool->getPropertyBagSource()) {
        if (entry.required && entry.name != QLatin1String("depth") && properties.get(entry.name).isUndefined()) {
            if (error)
                *error = QStringLiteral("shape missing required property: %1 for tool %2").arg(entry.name, toolName);
            return false;
        }
    }
    PropertyBag bag;
    for (const auto &m : properties.members())
        bag.setProperty(m.first, m.second);
    return m_connection->createShape(tool->id, bag);
}

void ShapeController::flip(const ShapePtr &shape, bool horizontal)
{
    if (!shape || keepsItsBox(shape))
        return;
    const QString &pos = horizontal ? kX : kY;
    const QString &size = horizontal ? kWidth : kHeight;
    PropertyBag &bag = shape->propertyBag();
    // The size's sign carries the mirroring. x 10 with width 30 becomes x 40 with width -30, which
    // still covers 10 to 40; a second flip gives back 10 and 30.
    const double w = num(bag, size);
    bag.setProperty(size, -w);
    bag.setProperty(pos, num(bag, pos) + w);
    if (shape->sprite)
        shape->sprite->setPos(num(bag, kX), num(bag, kY));
    shape->save(true);
}

// Mirrors each shape about the middle of the group's box, so the box stays where it is.
void ShapeController::flipGroup(const QList<ShapePtr> &shapes, bool horizontal)
{
    const QString &pos = horizontal ? kX : kY;
    const QString &size = horizontal ? kWidth : kHeight;
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    for (const ShapePtr &s : shapes) {
        const double w = num(s->propertyBag(), size);
        // A negative size extends back from the position, so the left edge of x 40, width -30 is
        // 10.
        const double left = num(s->propertyBag(), pos) + std::min(w, 0.0);
        minX = std::min(minX, left);
        maxX = std::max(maxX, left + std::abs(w));
    }
    if (shapes.isEmpty())
        return;
    const double g = maxX - minX;
    for (const ShapePtr &s : shapes) {
        PropertyBag &bag = s->propertyBag();
        const double x = num(bag, pos), w = num(bag, size);
        // For a group from 0 to 50, x 20 and width 30 turn into x 30 and width -30, covering 0 to
        // 30. A shape that keeps its width gets 50 - 20 - 30 = 0 and covers the same span.
        if (keepsItsBox(s)) {
            bag.setProperty(pos, 2 * minX + g - x - w);
        } else {
            bag.setProperty(size, -w);
            bag.setProperty(pos, 2 * minX + g - x);
        }
        if (s->sprite)
            s->sprite->setPos(num(bag, kX), num(bag, kY));
        s->save(true);
    }
}

void ShapeController::flipSelectedHorizontally()
{
    const QList<ShapePtr> sel = m_board->selection()->selectedShapes();
    sel.size() == 1 ? flip(sel.first(), true) : flipGroup(sel, true);
}

void ShapeController::flipSelectedVertically()
{
    const QList<ShapePtr> sel = m_board->selection()->selectedShapes();
    sel.size() == 1 ? flip(sel.first(), false) : flipGroup(sel, false);
}

void ShapeController::clipboardChanged()
{
    dispatchEvent(WhiteboardEvent(WhiteboardEvent::CLIPBOARD_CHANGE));
}

// Starts a new clipboard even when nothing is selected, which then leaves it empty.
void ShapeController::copy()
{
    m_clipboard.emplace();
    for (const ShapePtr &s : m_board->selection()->selectedShapes())
        m_clipboard->append(ShapeClone(*s));
    m_fromCut = false;
    clipboardChanged();
}

void ShapeController::deleteList(const QList<ShapePtr> &shapes)
{
    if (shapes.size() == 1)
        m_connection->deleteShape(shapes.first());
    else if (shapes.size() > 1)
        m_connection->deleteShapes(shapes);
}

void ShapeController::cut()
{
    const QList<ShapePtr> sel = m_board->selection()->selectedShapes();
    m_clipboard.emplace();
    for (const ShapePtr &s : sel)
        m_clipboard->append(ShapeClone(*s));
    deleteList(sel);
    m_fromCut = true;
    clipboardChanged();
}

void ShapeController::copyShapes(const QList<ShapePtr> &shapes)
{
    if (!m_clipboard)
        m_clipboard.emplace();
    for (const ShapePtr &s : shapes)
        m_clipboard->append(ShapeClone(*s));
    m_fromCut = false;
    clipboardChanged();
}

void ShapeController::cutShapes(const QList<ShapePtr> &shapes)
{
    if (!m_clipboard)
        m_clipboard.emplace();
    for (const ShapePtr &s : shapes)
        m_clipboard->append(ShapeClone(*s));
    deleteList(shapes);
    // The flag covers the whole clipboard: after cutting onto copied items, one successful paste
    // empties those too.
    m_fromCut = true;
    clipboardChanged();
}

// Finds the clipboard's leftmost and topmost edges and shifts everything by one offset, so the
// pieces keep their arrangement. With left edges 40 and 100 and px 0, dx is -40 and they land at 0
// and 60, before the board's corrections.
bool ShapeController::pasteAtPoint(int px, int py)
{
    if (!m_clipboard)
        return false;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    for (const ShapeClone &c : std::as_const(*m_clipboard)) {
        minX = std::min(minX, num(c.propertyBag, kX) + std::min(num(c.propertyBag, kWidth), 0.0));
        minY = std::min(minY, num(c.propertyBag, kY) + std::min(num(c.propertyBag, kHeight), 0.0));
    }
    // With no items the minima are still infinite, so they must not reach the offset below.
    if (m_clipboard->isEmpty())
        return false;
    // Edges below 0 count as 0: with minX at -20 and px 50, dx is 50 and that edge lands at 30.
    return pasteAtOffset(value::whole(px - std::max(minX, 0.0)), value::whole(py - std::max(minY, 0.0)));
}

bool ShapeController::pasteAtOffset(int dx, int dy)
{
    if (!m_clipboard || m_clipboard->isEmpty() || !m_connection->isConnected())
        return false;
    QList<Value> items;
    for (const ShapeClone &c : std::as_const(*m_clipboard)) {
        WhiteboardTool *tool = m_board->toolManager()->getTool(c.shapeType);
        // A clone whose tool is not found is left out; the others are still pasted.
        if (!tool)
            continue;
        const PropertyBag &bag = c.propertyBag;
        double nx = num(bag, kX) + dx, ny = num(bag, kY) + dy;
        nx += m_board->getXCorrectionFromValue(nx);
        ny += m_board->getYCorrectionFromValue(ny);
        nx += m_board->getXCorrectionFromValue(nx + num(bag, kWidth));
        ny += m_board->getYCorrectionFromValue(ny + num(bag, kHeight));
        Value d = Value::record();
        const auto &source = tool->getPropertyBagSource();
        for (int i = 0; i < source.size(); ++i) {
            // Keys are the property's place in the tool's list, sent as text. Place 2 is the
            // depth, the id ShapeManager moves a node by, so the copy does not carry the
            // original's depth.
            if (i == 2)
                continue;
            const QString &name = source[i].name;
            const Value v = name == kX ? Value(nx) : name == kY ? Value(ny) : bag.getProperty(name);
            if (!v.isUndefined())
                d.set(QString::number(i), v);
        }
        items << Value::record({{QStringLiteral("i"), double(c.shapeType)}, {QStringLiteral("d"), d}});
    }
    // A failed paste leaves here with the clipboard intact. A cut is emptied once it was sent,
    // while a copy can be pasted again.
    if (!m_connection->paste(items))
        return false;
    if (m_fromCut) {
        m_clipboard->clear();
        clipboardChanged();
    }
    return true;
}

void ShapeController::bringSelectedToFront()
{
    const QList<ShapePtr> sel = m_board->selection()->selectedShapes();
    if (sel.size() == 1)
        m_connection->bringToFront(sel.first());
    else if (sel.size() > 1)
        m_connection->bringManyToFront(sel);
}

void ShapeController::deleteSelected()
{
    deleteList(m_board->selection()->selectedShapes());
}

void ShapeController::deleteShape(const ShapePtr &shape)
{
    if (shape)
        m_connection->deleteShape(shape);
}

// Passes the list on whatever its length, unlike deleteList, which treats one and none apart.
void ShapeController::deleteShapes(const QList<ShapePtr> &shapes)
{
    m_connection->deleteShapes(shapes);
}

void ShapeController::bringShapeToFront(const ShapePtr &shape)
{
    if (shape)
        m_connection->bringToFront(shape);
}

void ShapeController::bringShapesToFront(const QList<ShapePtr> &shapes)
{
    if (shapes.size() == 1)
        bringShapeToFront(shapes.first());
    else if (shapes.size() > 1)
        m_connection->bringManyToFront(shapes);
}

QList<ShapePtr> ShapeController::selectedShapes() const
{
    return m_board->selection() ? m_board->selection()->selectedShapes() : QList<ShapePtr>();
}

QList<ShapePtr> ShapeController::allShapes() const
{
    return m_board->shapeManager() ? m_board->shapeManager()->getShapes() : QList<ShapePtr>();
}

QString ShapeController::getShapeType(const ShapePtr &shape) const
{
    return shape && shape->tool() ? shape->tool()->getName() : QString();
}

Value ShapeController::getShapeProperty(const ShapePtr &shape, const QString &name) const
{
    return shape ? shape->propertyBag().getProperty(name) : Value();
}

// Changes the bag only: the node is not redrawn here, and without `save` the new value is not
// saved.
void ShapeController::setShapeProperty(const ShapePtr &shape, const QString &name, const Value &v, bool save)
{
    if (!shape)
        return;
    shape->propertyBag().setProperty(name, v);
    if (save)
        shape->save(true);
}

QPointF ShapeController::getShapeLocation(const ShapePtr &shape) const
{
    return shape ? QPointF(num(shape->propertyBag(), kX), num(shape->propertyBag(), kY)) : QPointF();
}

void ShapeController::setShapeLocation(const ShapePtr &shape, const QPointF &point)
{
    if (!shape)
        return;
    shape->propertyBag().setProperty(kX, point.x());
    shape->propertyBag().setProperty(kY, point.y());
    shape->save(false);
}

void ShapeController::selectShape(const ShapePtr &shape)
{
    if (m_board->enableSelection() && m_board->selection())
        m_board->selection()->focusSingleShape(shape);
}

void ShapeController::selectShapes(const QList<ShapePtr> &shapes)
{
    if (m_board->enableSelection() && m_board->selection())
        m_board->selection()->focusMultiple(shapes);
}

void ShapeController::deselectShapes()
{
    if (m_board->selection())
        m_board->selection()->disposeEditor();
    // Comes last because closing the editor also calls into the tool manager; "Select" is shown
    // even if no editor was open.
    m_board->toolManager()->showMenu(QStringLiteral("Select"), nullptr);
}

} // namespace meetingboard
