/*
 * Resizes a single shape by hooks on its corners and edges, and starts a move from its hit area. A
 * press on a hook makes this editor run the drag: each step rewrites the bag, redraws the shape
 * and places the hooks again, and the release saves. A press on the area or the centre hook goes
 * to the selection manager instead. The editor's origin is the shape's top left corner, so local()
 * gives distances from that corner. Subclasses adjust this through the minimum sizes,
 * squareFactor, wantsGlow and similar hooks.
 */
#include "StandardEditor.h"

#include "../DisplayNode.h"
#include "../IBoard.h"
#include "../ISelectionManager.h"
#include "../ShapeManager.h"
#include "../ShapeRef.h"

#include <QGraphicsEllipseItem>
#include <algorithm>

namespace meetingboard {

using editor::num;

static const QString kX = QStringLiteral("x");
static const QString kY = QStringLiteral("y");
static const QString kW = QStringLiteral("width");
static const QString kH = QStringLiteral("height");

StandardEditor::StandardEditor(IBoard *owner) : IWhiteboardEditor(owner)
{
    _hitArea.make(this, true);
    for (auto &hook : m_hooks)
        hook = editor::makeHook(this);
    clear();
}

QList<ShapePtr> StandardEditor::shapes() const
{
    return _shape ? QList<ShapePtr>{_shape} : QList<ShapePtr>{};
}

QPointF StandardEditor::pointer() const { return m_owner->pointerOnDrawingLayer(); }
QPointF StandardEditor::local() const { return pointer() - pos(); }
int StandardEditor::X(double v) const { return m_owner->getXCorrectionFromValue(v); }
int StandardEditor::Y(double v) const { return m_owner->getYCorrectionFromValue(v); }

// Ratio used by the Shift corrections; 1 makes a square. A subclass may return another ratio for
// each direction.
double StandardEditor::squareFactor(bool) const { return 1; }

void StandardEditor::onSelect(const ShapePtr &shape)
{
    if (!shape)
        return;
    if (wantsGlow(shape) && shape->sprite)
        editor::setGlow(shape->sprite, Qt::black, 0.4, 4);
    editor::placeHook(m_hooks[TopLeft], 0, 0);
    _shape = shape;
    positionHooks();
}

void StandardEditor::onDeselect()
{
    if (_shape && _shape->sprite)
        editor::removeFilters(_shape->sprite);
    // _shape and the drag fields are kept, because a redraw in mid-drag takes the editor down and
    // places it again.
    clear();
}

void StandardEditor::clear()
{
    for (auto *hook : m_hooks)
        hook->setPos(0, 0);
    if (m_centerHook)
        m_centerHook->setPos(0, 0);
    _hitArea.erase();
}

QPointF StandardEditor::hookPoint(Hook hook) const
{
    if (!_shape)
        return {};
    const PropertyBag &bag = _shape->propertyBag();
    const double w = num(bag, kW), h = num(bag, kH);
    // Only the midpoints are rounded; the corners use the size as stored, which may be negative.
    const double mw = value::roundHalfUp(w / 2), mh = value::roundHalfUp(h / 2);
    switch (hook) {
    case TopLeft: return {0, 0};
    case MiddleLeft: return {0, mh};
    case BottomLeft: return {0, h};
    case TopMiddle: return {mw, 0};
    case TopRight: return {w, 0};
    case RightMiddle: return {w, mh};
    case RightBottom: return {w, h};
    case MiddleBottom: return {mw, h};
    case Center: return {mw, mh};
    case NoHook: break;
    }
    return {};
}

void StandardEditor::positionHooks()
{
    if (!_shape)
        return;
    for (int i = 0; i < int(m_hooks.size()); ++i) {
        // The array index is used as the Hook value, here and in hookAt, so the enum and m_hooks
        // must keep the same order.
        const QPointF p = hookPoint(Hook(i));
        editor::placeHook(m_hooks[i], p.x(), p.y());
    }
    if (m_centerHook) {
        const QPointF c = hookPoint(Center);
        m_centerHook->setPos(c.x() - 4, c.y() - 4);
    }
    const PropertyBag &bag = _shape->propertyBag();
    _hitArea.draw(num(bag, kW), num(bag, kH));
}

StandardEditor::Hook StandardEditor::hookAt(const QPointF &p) const
{
    if (!_shape)
        return NoHook;
    // The centre hook wins over the others where they overlap on a small shape.
    if (m_centerHook && editor::hookContains(m_centerHook, p))
        return Center;
    for (int i = int(m_hooks.size()) - 1; i >= 0; --i) { // the topmost first
        if (editor::hookContains(m_hooks[i], p))
            return Hook(i);
    }
    return NoHook;
}

bool StandardEditor::onMouseDown()
{
    if (!_shape || !isVisible())
        return false;
    const QPointF p = local();
    const Hook hook = hookAt(p);
    if (hook == Center) {
        hitAreaDown();
        return true;
    }
    if (hook != NoHook) {
        dragHook(hook);
        return true;
    }
    if (_hitArea.takes(p, m_outlinesOnly)) {
        hitAreaDown();
        return true;
    }
    // Reached with a point in the box only when m_outlinesOnly is set and the press missed the
    // outlines. pressInside then decides whether the press is taken.
    return _hitArea.takes(p, false) && pressInside(p);
}

void StandardEditor::dragHook(Hook hook)
{
    _dragNode = hook;
    _inDrag = hook != NoHook;
}

void StandardEditor::hitAreaDown()
{
    // _inDrag stays false here, so this editor's own move and release steps do nothing while the
    // selection manager drags the shape.
    if (ISelectionManager *selection = m_owner->selection())
        selection->startSingleDrag(_shape);
}

void StandardEditor::handleWidth()
{
    // The left edge stays fixed, so the distance from it is the new width: editor at 100 and
    // pointer at 180 give 80. The correction needs the board position, not the local one. Without
    // a minimum the width may turn negative when the pointer crosses the left edge.
    double w = local().x() + X(pointer().x());
    if (m_minWidth > 0)
        w = std::max(w, m_minWidth);
    _shape->propertyBag().setProperty(kW, w);
}

// The same as handleWidth for the bottom edge, with the top edge fixed.
void StandardEditor::handleHeight()
{
    double h = local().y() + Y(pointer().y());
    if (m_minHeight > 0)
        h = std::max(h, m_minHeight);
    _shape->propertyBag().setProperty(kH, h);
}

void StandardEditor::handleXWidth()
{
    PropertyBag &bag = _shape->propertyBag();
    const double px = pointer().x();
    // With a minimum, the left edge keeps room for it before the board's right edge.
    const double nx = m_minWidth > 0 && px >= 0 ? px + X(px + m_minWidth) : px + X(px);
    // The left edge's old place, read before the sprite moves. The difference to nx goes into the
    // width so that the right edge holds: from x 100 and width 50, an edge at 120 gives width 30,
    // still ending at 150.
    const double spriteX = _shape->sprite ? _shape->sprite->x() : num(bag, kX);
    double w = num(bag, kW) + (spriteX - nx);
    // A second correction, this time for the right edge that results.
    w += X(w + nx);
    if (m_minWidth > 0)
        w = std::max(w, m_minWidth);
    bag.setProperty(kW, w);
    bag.setProperty(kX, nx);
    if (_shape->sprite)
        _shape->sprite->setX(nx);
    // The editor follows the new left edge, as its hooks and local() are relative to it.
    setX(nx);
}

// Does for the top edge what handleXWidth does for the left: y and height change together, and the
// sprite and editor follow.
void StandardEditor::handleYHeight()
{
    PropertyBag &bag = _shape->propertyBag();
    const double py = pointer().y();
    const double ny = m_minHeight > 0 && py >= 0 ? py + Y(py + m_minHeight) : py + Y(py);
    const double spriteY = _shape->sprite ? _shape->sprite->y() : num(bag, kY);
    double h = num(bag, kH) + (spriteY - ny);
    h += Y(h + ny);
    if (m_minHeight > 0)
        h = std::max(h, m_minHeight);
    bag.setProperty(kH, h);
    bag.setProperty(kY, ny);
    if (_shape->sprite)
        _shape->sprite->setY(ny);
    setY(ny);
}

// With Shift held, derives the height from the pointer's horizontal distance. For a pointer 80
// right of the corner and a factor of 0.75, the height becomes 60 before corrections.
void StandardEditor::correctWidthShift()
{
    if (!m_squares || !m_owner->isKeyDown(Qt::Key_Shift))
        return;
    PropertyBag &bag = _shape->propertyBag();
    const QPointF p = pointer(), l = local();
    // Takes off the part beyond the board's left side. With the editor at 100 and the pointer at
    // -5, the distance is -100 rather than -105.
    double c = l.x() + (p.x() < 0 ? -p.x() : 0);
    c *= squareFactor(true);
    double h = l.y() < 0 ? -c : c;
    h += Y(h + num(bag, kY));
    if (m_minHeight > 0)
        h = std::max(h, m_minHeight);
    bag.setProperty(kH, h);
}

// The counterpart for the bottom edge, where the width follows the height. A pointer 60 below the
// corner with a factor of 1 gives a width of 60.
void StandardEditor::correctHeightShift()
{
    if (!m_squares || !m_owner->isKeyDown(Qt::Key_Shift))
        return;
    PropertyBag &bag = _shape->propertyBag();
    const QPointF p = pointer(), l = local();
    double c = l.y() + (p.y() < 0 ? -p.y() : 0);
    c *= squareFactor(false);
    double w = l.x() < 0 ? -c : c;
    w += X(w + num(bag, kX));
    if (m_minWidth > 0)
        w = std::max(w, m_minWidth);
    bag.setProperty(kW, w);
}

void StandardEditor::onMouseMove()
{
    if (!_inDrag || !_shape)
        return;
    const ShapePtr shape = _shape; // the redraw re-places this editor on it
    switch (_dragNode) {
    case TopLeft: handleXWidth(); handleYHeight(); break;
    case MiddleLeft: handleXWidth(); break;
    case BottomLeft: handleXWidth(); handleHeight(); break;
    case TopMiddle: handleYHeight(); break;
    case TopRight: handleYHeight(); handleWidth(); break;
    case RightMiddle: handleWidth(); correctWidthShift(); break;
    // The Shift correction comes last, so it replaces the height that handleHeight has just set.
    case RightBottom: handleWidth(); handleHeight(); correctWidthShift(); break;
    case MiddleBottom: handleHeight(); correctHeightShift(); break;
    case Center:
    case NoHook: break;
    }
    shape->redraw();
    // Placing the editor anew may have changed _shape, and positionHooks reads its size from
    // there.
    _shape = shape;
    positionHooks();
    if (ShapeManager *shapes = m_owner->shapeManager())
        shapes->resetBounds(true);
    afterMoveStep();
}

void StandardEditor::onMouseUp()
{
    if (!_inDrag)
        return;
    // The last step needs _inDrag and _dragNode, so both are cleared only after it. They are
    // cleared before the save, so that a move step arriving during it does nothing.
    onMouseMove();
    _inDrag = false;
    _dragNode = NoHook;
    if (_shape) {
        const ShapePtr shape = _shape;
        shape->save();
        afterRelease();
    }
}

} // namespace meetingboard
