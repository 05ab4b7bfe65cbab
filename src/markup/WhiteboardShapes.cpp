// The markup canvas: creating, updating, flipping, selecting and deleting
// shapes, their z-order, and hit testing.
#include "Whiteboard.h"

#include "ResizeBorder.h"
#include "ShapeClasses.h"
#include "display/Stage.h"
#include "ecma/EcmaNumber.h"
#include "events/ShapeEvent.h"

#include <cmath>
#include <unordered_set>

namespace markup {

// Gives null for an unknown id, which callers must test. The pointer is borrowed: m_shapes holds
// the owning reference, so it is good until the shape is deleted.
ToolBase *Whiteboard::shape(const QString &id) const
{
    const auto it = m_shapes.find(id);
    return it == m_shapes.end() ? nullptr : it->second.get();
}

// Works on a copy because the other overload may write to the record it is given.
std::optional<QString> Whiteboard::createShape(const QVariantMap &record)
{
    QVariantMap copy = record;
    return createShape(copy);
}

// Gives nullopt, with nothing changed in the registry, when className is absent or names no known
// class.
std::optional<QString> Whiteboard::createShape(QVariantMap &record)
{
    const auto cls = record.constFind(QStringLiteral("className"));
    if (cls == record.constEnd())
        return std::nullopt;
    // A negative position is pulled back to the edge in the caller's own record: x = -5 and y = 20
    // leave x = 0 and y = 20. This has to come before the shape is made from the record.
    for (const char *key : {"x", "y"}) {
        const auto it = record.find(QLatin1String(key));
        if (it != record.end() && ecma::toNumber(*it) < 0)
            *it = 0;
    }
    const ShapeClass *kind = ShapeClasses::find(cls->toString());
    if (!kind)
        return std::nullopt;
    std::shared_ptr<ToolBase> made = kind->create(&record);
    const QString id = made->id();
    // The old entry must go before the emplace below, which would leave an existing key as it is.
    if (const auto old = m_shapes.find(id); old != m_shapes.end()) {
        // A record for an id that is already shown replaces that shape.
        deleteShape(id, false);
    }
    m_shapes.emplace(id, made);
    made->setEditable(m_activeTool != NO_TOOL);
    // The listener handles are stored by id so that deleteShape can take the same listeners off
    // again.
    if (m_listening) {
        const auto move = made->addEventListener(ShapeEvent::SHAPE_MOVE, [this](MarkupEvent &e) {
            onShapeBeginMove(static_cast<ShapeEvent &>(e));
        });
        const auto resize = made->addEventListener(ShapeEvent::SHAPE_RESIZE, [this](MarkupEvent &e) {
            onShapeBeginResize(static_cast<ShapeEvent &>(e));
        });
        // The order matters: deleteShape reads first as the move listener and second as the resize
        // listener.
        m_shapeListeners[id] = {move, resize};
        // Text boxes report every edit that changed their text.
        m_changeListeners[id] = made->addEventListener(QStringLiteral("change"), [this, id](MarkupEvent &) {
            dispatchShapeEvent(ShapeEvent::SHAPE_PROPS_CHANGED, id);
        });
    }
    addDrawingAreaChild(made);
    return id;
}

std::optional<QVariantMap> Whiteboard::getShapePropertiesByID(const QString &id) const
{
    if (const ToolBase *s = shape(id))
        return s->allShapeProperties();
    return std::nullopt;
}

std::optional<QVariantList> Whiteboard::getShapePropertiesArrayByID(const QString &id) const
{
    if (const ToolBase *s = shape(id))
        return s->allShapePropertiesArray();
    return std::nullopt;
}

// An unknown id is ignored without an event. The event goes out after the update, so listeners
// read the new properties.
void Whiteboard::updateShapePropertiesByID(const QString &id, const QVariantMap &record, bool notify)
{
    ToolBase *s = shape(id);
    if (!s)
        return;
    s->update(record);
    if (notify)
        dispatchShapeEvent(ShapeEvent::SHAPE_PROPS_CHANGED, id);
}

void Whiteboard::flipShapeByID(const QString &id, const QString &direction, bool notify)
{
    ToolBase *s = shape(id);
    if (!s)
        return;
    s->flipShape(direction);
    if (notify)
        dispatchShapeEvent(ShapeEvent::SHAPE_PROPS_CHANGED, id);
}

// Takes one id or several joined by commas. An empty string leaves the present selection alone;
// any other value replaces it, and SHAPE_SELECTED goes out even if no shape matches.
void Whiteboard::selectShapeByID(const QString &ids)
{
    if (ids.isEmpty())
        return;
    m_selection = ids;
    clearAllShapeBorders(true);
    if (ids.contains(QLatin1Char(','))) {
        // Grows to the box around the chosen shapes: boxes at (10,10) sized 20x20 and at (50,40)
        // sized 10x10 give (10,10) sized 50x40, which becomes the place and size of the shared
        // border.
        QRectF area;
        for (const ToolBase *s : registeredIn(ids)) {
            const QRectF box(s->x(), s->y(), s->width(), s->height());
            area = area.isNull() ? box : area.united(box);
        }
        if (!registeredIn(ids).isEmpty()) {
            // The listener must come off the old border before both members are overwritten, as
            // its handle would be lost afterwards.
            if (m_multiBorder)
                m_multiBorder->removeEventListener(ShapeEvent::SHAPE_MOVE, m_multiBorderListener);
            m_multiBorder = std::make_shared<ResizeBorder>(ids, 0, 0, ecma::toInt32(area.width()),
                                                           ecma::toInt32(area.height()), 0);
            m_multiBorder->move(area.x(), area.y());
            m_multiBorderListener =
                m_multiBorder->addEventListener(ShapeEvent::SHAPE_MOVE, [this](MarkupEvent &e) {
                    onShapeBeginMove(static_cast<ShapeEvent &>(e));
                });
            addDrawingAreaChild(m_multiBorder);
        }
    } else if (ToolBase *s = shape(ids)) {
        s->setShapeBorder(true);
        // The owner fills the tool's bar from this shape's properties.
        if (const QVariantMap *stored = m_props.settings(s->className())) {
            QVariantMap shown;
            const QVariantMap props = s->allShapeProperties();
            // Only keys among the stored settings are shown, with the shape's own value winning:
            // stored {a:1, b:2} and shape {a:5, c:7} give {a:5, b:2}.
            for (auto it = stored->constBegin(); it != stored->constEnd(); ++it)
                shown.insert(it.key(), props.contains(it.key()) ? props.value(it.key()) : it.value());
            m_barShows[s->className()] = shown;
            m_barSource[s->className()] = ids;
        }
    }
    dispatchPlain(SHAPE_SELECTED);
}

// An unknown id does nothing and sends no event, so a repeated id in a list is harmless.
void Whiteboard::deleteShape(const QString &id, bool notify)
{
    const auto it = m_shapes.find(id);
    if (it == m_shapes.end())
        return;
    // Keeps the shape alive after the area and the registry let go of it, until this method
    // returns.
    const std::shared_ptr<ToolBase> keep = it->second;
    removeDrawingAreaChild(keep.get());
    // A shape made while m_listening was off has no entry here.
    if (const auto l = m_shapeListeners.find(id); l != m_shapeListeners.end()) {
        keep->removeEventListener(ShapeEvent::SHAPE_MOVE, l->second.first);
        keep->removeEventListener(ShapeEvent::SHAPE_RESIZE, l->second.second);
        m_shapeListeners.erase(l);
    }
    if (const auto c = m_changeListeners.find(id); c != m_changeListeners.end()) {
        keep->removeEventListener(QStringLiteral("change"), c->second);
        m_changeListeners.erase(c);
    }
    m_shapes.erase(it);
    // Sent last, so a listener that looks the id up no longer finds the shape.
    if (notify)
        dispatchShapeEvent(ShapeEvent::SHAPE_DELETED, id);
}

// Takes shapes off the display but leaves them registered, so the raw pointers stay valid and
// deleteShape can still finish each one; its own removal then finds no parent and does nothing.
void Whiteboard::takeOutOfArea(const QStringList &ids)
{
    // One pass over the area's children, so that deleting many shapes does
    // not search the children once per shape.
    std::unordered_set<const DisplayObject *> doomed;
    for (const QString &id : ids) {
        if (const ToolBase *s = shape(id))
            doomed.insert(s);
    }
    // A single shape is left for deleteShape to remove.
    if (doomed.size() > 1)
        m_area->removeChildrenIf([&doomed](const DisplayObject &c) { return doomed.count(&c) != 0; });
}

void Whiteboard::deleteShapeByID(const QString &id, bool notify)
{
    deleteShape(id, notify);
}

void Whiteboard::deleteSelectedShape(bool notify)
{
    if (m_selection.isEmpty())
        return;
    // The list is a separate copy, so changes to m_selection during the deletions do not disturb
    // the loop.
    const QStringList ids = m_selection.split(QLatin1Char(','));
    takeOutOfArea(ids);
    for (const QString &id : ids)
        deleteShape(id, notify);
    if (m_multiBorder)
        removeDrawingAreaChild(m_multiBorder.get());
    m_selection.clear();
    if (m_activeTool != NO_TOOL)
        setTool(SELECT);
}

void Whiteboard::deleteAllShapes(bool notify)
{
    clearAllShapeBorders(true);
    // Ids are gathered first because deleteShape erases from m_shapes, which must not happen while
    // it is being walked.
    QStringList ids;
    for (const auto &[id, s] : m_shapes)
        ids << id;
    takeOutOfArea(ids);
    for (const QString &id : ids)
        deleteShape(id, notify);
    if (m_activeTool != NO_TOOL)
        setTool(SELECT);
}

// Starts at the topmost object under the point and climbs its parents to the nearest registered
// shape, so a hit on a shape's inner part finds the shape. Objects further down are not tried.
ToolBase *Whiteboard::getShapeUnderPoint(const QPointF &stagePoint) const
{
    if (!m_stage)
        return nullptr;
    const auto under = m_stage->objectsUnderPoint(stagePoint);
    if (under.empty())
        return nullptr;
    for (DisplayObject *n = under.back(); n && n != m_stage; n = n->parent()) {
        if (!n->id().isEmpty()) {
            // Comparing pointers keeps a node that merely carries a shape's id from being taken
            // for it.
            if (ToolBase *s = shape(n->id()); s == n)
                return s;
        }
    }
    return nullptr;
}

QString Whiteboard::getShapeSVGTagByID(const QString &id) const
{
    const ToolBase *s = shape(id);
    return s ? s->svgTag() : QString();
}

QString Whiteboard::getShapeCanvasScriptByID(const QString &id) const
{
    const ToolBase *s = shape(id);
    return s ? s->canvasScript() : QString();
}

// Needs just the record, not a registered shape; an unknown className gives an empty string.
QString Whiteboard::getShapeSVGTagFromProps(const QVariantMap &record)
{
    const ShapeClass *kind = ShapeClasses::find(record.value(QStringLiteral("className")).toString());
    return kind ? kind->svgTag(record) : QString();
}

QString Whiteboard::getShapeCanvasScriptFromProps(const QVariantMap &record, const QString &contextName)
{
    const ShapeClass *kind = ShapeClasses::find(record.value(QStringLiteral("className")).toString());
    return kind ? kind->canvasScript(record, contextName) : QString();
}

// -1 means either an unknown id or a shape that is not in the area.
int Whiteboard::getShapeIndex(const QString &id) const
{
    const ToolBase *s = shape(id);
    return s ? getDrawingAreaChildIndex(s) : -1;
}

// Lists shapes from bottom to top. Other children are left out, so a place in this list can differ
// from getShapeIndex.
QStringList Whiteboard::getAllShapeIndices() const
{
    QStringList ids;
    for (const auto &child : m_area->children()) {
        if (!child->id().isEmpty() && shape(child->id()) == child.get())
            ids << child->id();
    }
    return ids;
}

void Whiteboard::updateShapeIndex(const QString &id, int index)
{
    if (ToolBase *s = shape(id))
        setDrawingAreaChildIndex(s, index);
}

void Whiteboard::bringShapeToFront(const QString &ids, bool notify)
{
    if (ids.isEmpty())
        return;
    const QStringList list = ids.split(QLatin1Char(','));
    // Going backwards leaves the first id on top: with children a, b, c and ids "a,b", b moves up
    // to give a, c, b, then a gives c, b, a.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (ToolBase *s = shape(*it); s && getDrawingAreaChildIndex(s) >= 0)
            setDrawingAreaChildIndex(s, -1);
    }
    // Moved after the shapes so that the border stays above them.
    if (m_multiBorder && getDrawingAreaChildIndex(m_multiBorder.get()) >= 0)
        setDrawingAreaChildIndex(m_multiBorder.get(), -1);
    if (notify)
        dispatchShapeEvent(ShapeEvent::SHAPE_INDEX_CHANGED, ids);
}

void Whiteboard::addDrawingAreaChild(const std::shared_ptr<DisplayObject> &child)
{
    m_area->addChild(child);
}

void Whiteboard::addDrawingAreaChildAt(const std::shared_ptr<DisplayObject> &child, int index)
{
    m_area->addChildAt(child, index);
}

void Whiteboard::removeDrawingAreaChild(DisplayObject *child)
{
    m_area->removeChild(child);
}

// Any index out of range means the top: with 4 children, -1 and 9 both become 3. The area's own
// clamp would send -1 to the bottom instead.
void Whiteboard::setDrawingAreaChildIndex(DisplayObject *child, int index)
{
    if (index < 0 || index >= m_area->numChildren())
        index = m_area->numChildren() - 1;
    m_area->setChildIndex(child, index);
}

int Whiteboard::getDrawingAreaChildIndex(const DisplayObject *child) const
{
    return m_area->getChildIndex(child);
}

} // namespace markup
