// The markup canvas: the user's gestures on the drawing area. A gesture starts
// with a press, is sampled on every display frame, and announces its result
// once, at the release, with one "ShapePropsChanged".
#include "Whiteboard.h"

#include "ResizeBorder.h"
#include "SelectTool.h"
#include "display/Container.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"

#include <algorithm>

namespace markup {

namespace {
// The range a dragged object's position stays in on an area without a fixed size.
constexpr double OPEN_AREA_LIMIT = 9999;
} // namespace

// Records each listener with its dispatcher, so that all can be removed later. The stage is held
// by plain pointer and must still exist when that happens.
void Whiteboard::listenToPointer()
{
    auto keep = [this](EventDispatcher *on, const QString &type, EventDispatcher::ListenerId id) {
        m_pointerListeners.push_back({on, {type, id}});
    };
    keep(m_area.get(), PointerEvent::POINTER_DOWN,
         m_area->addEventListener(PointerEvent::POINTER_DOWN, [this](MarkupEvent &) { onDrawAreaMouseDown(); }));
    keep(m_area.get(), PointerEvent::ENTER_FRAME,
         m_area->addEventListener(PointerEvent::ENTER_FRAME, [this](MarkupEvent &) { onDrawAreaEnterFrame(); }));
    // Without a stage there is no release and no Delete key; only presses and frames on the area
    // are heard.
    if (!m_stage)
        return;
    // Ahead of ordinary listeners, so that the gesture is finished before
    // the owner's own release handling.
    keep(m_stage, PointerEvent::POINTER_UP,
         m_stage->addEventListener(PointerEvent::POINTER_UP, [this](MarkupEvent &) { onStageMouseUp(); }, false, 1));
    // For a key event, the delta field carries the key code.
    keep(m_stage, PointerEvent::KEY_DOWN, m_stage->addEventListener(PointerEvent::KEY_DOWN, [this](MarkupEvent &e) {
        keyDownHandler(static_cast<PointerEvent &>(e).delta());
    }));
}

void Whiteboard::stopListeningToPointer()
{
    for (const auto &[on, listener] : m_pointerListeners)
        on->removeEventListener(listener.first, listener.second);
    m_pointerListeners.clear();
}

// Leaves the selection and the handle name alone: onShapeBeginMove calls this after a centre
// handle has been noted and still needs the name.
void Whiteboard::resetTrackers()
{
    m_drawing = false;
    m_resizing = false;
    m_dragging = false;
    m_dragObject.reset();
}

// A press ends in one of three ways: it grabs a shape, starts a selection band, or creates a shape
// that the following frames stretch. Leftovers of an earlier gesture are cleared first, and
// borders go even when no tool is active.
void Whiteboard::onDrawAreaMouseDown()
{
    resetTrackers();
    clearAllShapeBorders(true);
    if (m_activeTool == NO_TOOL)
        return;
    ToolBase *hit = getShapeUnderPoint(stageMouseLoc());
    // A press anywhere else takes the keyboard from a text box.
    for (const auto &[id, s] : m_shapes) {
        if (s.get() != hit)
            s->releaseTextFocus();
    }
    // With a drawing tool active, only the shape that is already selected can be grabbed; a press
    // on another shape draws over it. The select tool grabs whatever is hit.
    if (hit && (m_selection == hit->id() || m_activeTool == SELECT)) {
        const QString id = hit->id();
        setTool(SELECT);
        m_selection = id;
        if (hit->className() != TEXT)
            beginShapeDrag(id);
        dispatchPlain(SHAPE_SELECTED);
        return;
    }
    // Must be empty before a band starts, because the frame handler recognises a band by drawing
    // without a selection.
    m_selection.clear();
    m_mouseDown = drawingAreaMouseLoc();
    if (m_activeTool == SELECT) {
        m_selectTool->beginSelection(int(m_mouseDown.x()), int(m_mouseDown.y()));
        addDrawingAreaChild(m_selectTool);
    } else if (QVariantMap *record = m_props.settings(m_activeTool)) {
        // This is the tool's stored record itself, so class and anchor stay in the settings. If
        // creation fails the selection is empty, and the frames that follow have nothing to size.
        record->insert(QStringLiteral("className"), m_activeTool);
        record->insert(QStringLiteral("x"), m_mouseDown.x());
        record->insert(QStringLiteral("y"), m_mouseDown.y());
        m_selection = createShape(*record).value_or(QString());
    }
    m_drawing = true;
}

// In a fixed area 800 wide, a pointer at 800 or beyond becomes 799. An open area has no upper
// limit. Zero is enforced last, so it also holds for an area of no width.
QPointF Whiteboard::clampedAreaPointer() const
{
    QPointF p = drawingAreaMouseLoc();
    if (m_fixedDrawArea) {
        if (p.x() >= m_area->width())
            p.setX(m_area->width() - 1);
        if (p.y() >= m_area->height())
            p.setY(m_area->height() - 1);
    }
    p.setX(std::max(0.0, p.x()));
    p.setY(std::max(0.0, p.y()));
    return p;
}

// Samples the pointer once per frame. A drag takes precedence; otherwise the selected shape, or
// the band if nothing is selected, is stretched from the press point to the pointer.
void Whiteboard::onDrawAreaEnterFrame()
{
    if (m_dragging) {
        followDrag();
        return;
    }
    if (!m_drawing && !m_resizing)
        return;
    const QPointF p = clampedAreaPointer();
    if (m_selection.isEmpty()) {
        if (m_drawing && m_activeTool == SELECT)
            m_selectTool->updateSelectionArea(int(p.x() - m_mouseDown.x()), int(p.y() - m_mouseDown.y()));
        return;
    }
    ToolBase *s = selectedShape();
    if (!s)
        return; // gone during the gesture
    QVariantMap change;
    if (m_drawing) {
        // The distances keep their sign: drawing to the left or upwards gives a negative width or
        // height.
        const double w = p.x() - m_mouseDown.x();
        double h = p.y() - m_mouseDown.y();
        if (const auto fitted = s->heightForWidth(w))
            h = *fitted;
        if (s->className() == PENCIL) {
            // A pencil stroke grows by points relative to where it began, rather than by a box.
            change.insert(QStringLiteral("nextPoint"), QVariantMap{{QStringLiteral("x"), w}, {QStringLiteral("y"), h}});
        } else {
            change.insert(QStringLiteral("width"), w);
            change.insert(QStringLiteral("height"), h);
        }
    } else {
        change = resizeChange(p, *s);
    }
    clampToMinimum(change, *s);
    s->update(change);
}

// Each frame is computed from the box at the press, not from the previous frame, so rounding
// cannot build up. With x 100 and width 50, pulling a left handle by -20 gives x 80 and width 70,
// and the right edge stays at 150.
QVariantMap Whiteboard::resizeChange(const QPointF &p, ToolBase &s) const
{
    const double dx = p.x() - m_mouseDown.x();
    const double dy = p.y() - m_mouseDown.y();
    const double bx = m_baseShape.x(), by = m_baseShape.y();
    const double bw = m_baseSize.width(), bh = m_baseSize.height();
    const QString &h = m_resizeType;
    const bool top = h.startsWith(QLatin1String("top-"));
    const bool bottom = h.startsWith(QLatin1String("bottom-"));
    // A middle handle on the left or right matches neither top nor bottom and so leaves the height
    // alone, unless the shape derives its height from its width.
    const bool left = h.endsWith(QLatin1String("-left")) || h == QLatin1String("left-middle");
    const bool right = h.endsWith(QLatin1String("-right")) || h == QLatin1String("right-middle");
    double w = left ? bw - dx : right ? bw + dx : bw;
    double height = top ? bh - dy : bottom ? bh + dy : bh;
    double x = left ? bx + dx : bx;
    double y = top ? by + dy : by;
    if (const auto fitted = s.heightForWidth(w)) {
        // The height follows the width; the box keeps the edge opposite the handle.
        height = *fitted;
        y = top ? by + bh - height : by;
        // Past the widest allowed size, x stops so that the right edge stays put: with x 100,
        // width 50 and a maximum of 200, x goes no lower than -50. Only x is held here; the width
        // is passed on as computed.
        if (left && w > s.maximumGestureWidth())
            x = bx + bw - s.maximumGestureWidth();
    }
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("width"), w},
            {QStringLiteral("height"), height}};
}

// Raises a size below the shape's minimum and corrects the position to match. With x 100, width 50
// and minimum 20, a left handle pulled by 45 gives width 5 and x 145; the result is width 20 and x
// 130, so the right edge remains at 150.
void Whiteboard::clampToMinimum(QVariantMap &change, const ToolBase &s) const
{
    const auto minimum = s.minimumGestureSize();
    if (!minimum)
        return;
    // Below the minimum the edge opposite the handle stays where it was.
    auto clamp = [&change](const QString &sizeKey, const QString &posKey, double least, double base, double basePos) {
        const auto size = change.find(sizeKey);
        if (size == change.end() || size->toDouble() >= least)
            return;
        *size = least;
        const auto pos = change.find(posKey);
        // A shape being drawn sends no position, so the base box, which may belong to an earlier
        // gesture, is not used.
        if (pos == change.end())
            return;
        if (least == base)
            *pos = basePos;
        else if (least < base && pos->toDouble() > basePos + base - least)
            *pos = basePos + base - least;
    };
    clamp(QStringLiteral("width"), QStringLiteral("x"), minimum->width(), m_baseSize.width(), m_baseShape.x());
    clamp(QStringLiteral("height"), QStringLiteral("y"), minimum->height(), m_baseSize.height(), m_baseShape.y());
}

// Finishes whichever gesture runs: band, drag, or else drawing and resizing. The last branch is
// also reached by a press on a text box that started no gesture, which gives it a border and
// announces no change.
void Whiteboard::onStageMouseUp()
{
    m_resizeType.clear();
    if (m_activeTool == SELECT && m_drawing) {
        m_selectTool->endSelection();
    } else if (m_dragging) {
        endShapeDrag();
    } else if (ToolBase *s = selectedShape()) {
        // The id is copied because a listener to the selection event may delete the shape; the
        // change is then announced only if the shape still exists.
        const QString id = s->id();
        // While the pencil is active a finished stroke gets no border.
        if (m_activeTool != PENCIL)
            s->setShapeBorder(true);
        // A resize announced the selection when it began; a new drawing does so only now.
        if (m_drawing)
            dispatchPlain(SHAPE_SELECTED);
        if ((m_drawing || m_resizing) && doesShapeExist(id))
            dispatchShapeEvent(ShapeEvent::SHAPE_PROPS_CHANGED, id);
    }
    resetTrackers();
}

void Whiteboard::keyDownHandler(int key)
{
    if (key != Qt::Key_Delete)
        return;
    // Forward-delete inside a text box edits its text.
    for (const auto &[id, s] : m_shapes) {
        if (s->hasTextFocus())
            return;
    }
    deleteSelectedShape(true);
}

void Whiteboard::onShapeBeginResize(ShapeEvent &event)
{
    resetTrackers();
    m_selection = event.shapeID();
    m_resizeType = event.resizeType();
    // The centre handle moves the shape instead of resizing it. The move handler also relays the
    // event, so returning here keeps it from going out twice.
    if (m_resizeType == QLatin1String("center")) {
        onShapeBeginMove(event);
        return;
    }
    ToolBase *s = shape(m_selection);
    if (!s)
        return;
    m_mouseDown = drawingAreaMouseLoc();
    // The starting box comes from the shape's recorded properties, under the same keys that the
    // resize later updates.
    m_baseShape = QPointF(s->getShapeProperty(QStringLiteral("x")).toDouble(),
                          s->getShapeProperty(QStringLiteral("y")).toDouble());
    m_baseSize = QSizeF(s->getShapeProperty(QStringLiteral("width")).toDouble(),
                        s->getShapeProperty(QStringLiteral("height")).toDouble());
    m_resizing = true;
    dispatchPlain(SHAPE_SELECTED);
    relay(event);
}

void Whiteboard::onShapeBeginMove(ShapeEvent &event)
{
    resetTrackers();
    // The multi-selection border stays, as it may be the very object about to be dragged.
    clearAllShapeBorders(false);
    // The tool is switched before the selection is set, so that listeners to the tool change
    // cannot act on the new selection too early.
    if (m_activeTool != NO_TOOL)
        setTool(SELECT);
    m_selection = event.shapeID();
    const ToolBase *one = selectedShape();
    if (one && one->className() == TEXT && m_resizeType != QLatin1String("center"))
        dispatchPlain(SHAPE_SELECTED); // a text box moves by its centre handle only
    else
        beginShapeDrag(m_selection);
    relay(event);
}

// Prepares a drag of one shape, or of the multi-selection border with its shapes following. If the
// object to drag is missing, no drag starts.
void Whiteboard::beginShapeDrag(const QString &ids)
{
    std::shared_ptr<DisplayObject> dragged;
    m_baseShapeCoords.clear();
    if (ids.contains(QLatin1Char(','))) {
        if (!m_multiBorder)
            return;
        for (ToolBase *s : registeredIn(ids))
            m_baseShapeCoords[s->id()] = QPointF(s->x(), s->y());
        dragged = m_multiBorder;
    } else {
        const auto it = m_shapes.find(ids);
        if (it == m_shapes.end())
            return;
        dragged = it->second;
    }
    m_baseShape = QPointF(dragged->x(), dragged->y());
    // Bounds apply to the top left corner: an object 300 wide in an area 800 wide may move from x
    // 0 to 500. One larger than the area is held at 0.
    if (m_fixedDrawArea)
        m_dragBounds = QRectF(0, 0, std::max(0.0, m_area->width() - dragged->width()),
                              std::max(0.0, m_area->height() - dragged->height()));
    else
        m_dragBounds = QRectF(0, 0, OPEN_AREA_LIMIT, OPEN_AREA_LIMIT);
    // Keeps the grabbed spot under the pointer: grabbed at 130 with x 100 the offset is 30, so a
    // pointer at 180 puts x at 150.
    m_dragOffset = drawingAreaMouseLoc() - m_baseShape;
    // Held weakly, so a shape deleted during the drag is not kept alive by it.
    m_dragObject = dragged;
    m_dragging = true;
}

void Whiteboard::followDrag()
{
    const auto dragged = m_dragObject.lock();
    if (!dragged)
        return;
    const QPointF p = drawingAreaMouseLoc();
    const QPointF to = p - m_dragOffset;
    dragged->move(std::clamp(to.x(), m_dragBounds.left(), m_dragBounds.right()),
                  std::clamp(to.y(), m_dragBounds.top(), m_dragBounds.bottom()));
    if (dragged == m_multiBorder) {
        // Shapes follow by the border's clamped movement, added to their own starting points. They
        // keep their spacing, and the border's bounds hold for the whole group.
        const QPointF offset = QPointF(dragged->x(), dragged->y()) - m_baseShape;
        for (const auto &[id, start] : m_baseShapeCoords) {
            if (ToolBase *s = shape(id))
                s->move(start.x() + offset.x(), start.y() + offset.y());
        }
    } else if (p.x() >= m_area->width() || p.y() >= m_area->height()) {
        requestLayout();
    }
}

void Whiteboard::endShapeDrag()
{
    followDrag(); // where the pointer was let go
    const QString ids = m_selection;
    const QPointF offset = [this] {
        const auto dragged = m_dragObject.lock();
        return dragged ? QPointF(dragged->x(), dragged->y()) - m_baseShape : QPointF();
    }();
    m_dragObject.reset();
    auto place = [](ToolBase &s, const QPointF &start) {
        // The recorded position may differ from the displayed one, so the distance moved is added
        // to it: recorded 100, displayed 95 and dragged to 145 gives 150.
        const double x = s.getShapeProperty(QStringLiteral("x")).toDouble() + (s.x() - start.x());
        const double y = s.getShapeProperty(QStringLiteral("y")).toDouble() + (s.y() - start.y());
        s.update({{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
    };
    if (ids.contains(QLatin1Char(','))) {
        for (const auto &[id, start] : m_baseShapeCoords) {
            if (ToolBase *s = shape(id)) {
                s->move(start.x() + offset.x(), start.y() + offset.y());
                place(*s, start);
            }
        }
    } else {
        ToolBase *s = shape(ids);
        if (!s)
            return; // gone during the drag: nothing to announce
        place(*s, m_baseShape);
        s->setShapeBorder(true);
    }
    requestLayout();
    // One event names all the dragged shapes, and it is sent even if the pointer never moved
    // between press and release.
    dispatchShapeEvent(ShapeEvent::SHAPE_PROPS_CHANGED, ids);
}

void Whiteboard::requestLayout()
{
    // An area without a fixed size grows to hold what was moved past its edge.
    auto *area = dynamic_cast<Container *>(m_area.get());
    if (m_fixedDrawArea || !area)
        return;
    QSizeF size(area->width(), area->height());
    // Only grows: an 800 by 600 area with a shape reaching x 850 becomes 850 by 600, and it does
    // not shrink when the shape returns.
    for (const auto &[id, s] : m_shapes)
        size = size.expandedTo(QSizeF(s->x() + s->width(), s->y() + s->height()));
    if (size != QSizeF(area->width(), area->height()))
        area->setSize(size);
}

} // namespace markup
