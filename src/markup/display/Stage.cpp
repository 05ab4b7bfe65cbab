/*
 * Turns pointer and key input into events on the tree and keeps a picture of the tree up to date.
 * Pointer input is hit-tested to find its target, while keys edit the focused text field before
 * their event is sent. Changed nodes are queued by markDirty with the area they last covered;
 * repaint adds the area they cover now and paints just that region. Each frame runs the
 * ENTER_FRAME listeners first and repaints last, so their changes show in the same frame.
 */
#include "Stage.h"

#include "clock/Clock.h"
#include "display/TextField.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace markup {

Stage::Stage(const QSize &size) : m_size(size), m_picture(size, QImage::Format_RGB32)
{
    // A new QImage holds undefined pixels until it is filled.
    m_picture.fill(Qt::white);
}

Stage::~Stage() = default;

void Stage::setSize(const QSize &size)
{
    m_size = size;
    m_picture = QImage(size, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    addDirtyRect(QRectF(QPointF(0, 0), QSizeF(size)));
}

// Just records the position; no event is sent.
void Stage::pointerMove(const QPointF &p)
{
    m_mouse = p;
}

void Stage::pointerDown(const QPointF &p, const PointerEvent::Fields &keys)
{
    pointerEvent(PointerEvent::POINTER_DOWN, p, keys, true);
}

void Stage::pointerUp(const QPointF &p, const PointerEvent::Fields &keys)
{
    pointerEvent(PointerEvent::POINTER_UP, p, keys, false);
}

void Stage::pointerEvent(const QString &type, const QPointF &p, const PointerEvent::Fields &keys, bool buttonDown)
{
    m_mouse = p;
    // Never null, as the stage itself is the fallback target.
    DisplayObject *target = pressTarget(p);
    PointerEvent::Fields fields = keys;
    const QPointF local = target->globalToLocal(p);
    fields.localX = local.x();
    fields.localY = local.y();
    fields.buttonDown = buttonDown;
    PointerEvent event(type, true, false, fields);
    target->dispatchEvent(event);
}

// The edit comes before the event, so KEY_DOWN listeners see the text as already changed.
void Stage::keyDown(int key, const QString &text)
{
    TextField *field = focusedField();
    if (field) {
        switch (key) {
        case Qt::Key_Backspace: field->backspace(); break;
        case Qt::Key_Delete: field->deleteForward(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: field->insert(QStringLiteral("\n")); break;
        case Qt::Key_Left: field->setCursor(field->cursor() - 1); break;
        case Qt::Key_Right: field->setCursor(field->cursor() + 1); break;
        case Qt::Key_Home: field->setCursor(0); break;
        case Qt::Key_End: field->setCursor(int(field->text().size())); break;
        default:
            // Only printable text is typed: no control characters from shortcuts.
            if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
                field->insert(text);
        }
    }
    PointerEvent::Fields fields;
    // The key code travels in the delta field.
    fields.delta = key;
    PointerEvent event(PointerEvent::KEY_DOWN, true, false, fields);
    // The edit may have taken the field off the stage.
    if ((field = focusedField()))
        field->dispatchEvent(event);
    else
        dispatchEvent(event);
}

// The remembered field counts only while it still has focus and is on this stage. The cast relies
// on focusChanged storing nothing but text fields.
TextField *Stage::focusedField() const
{
    const auto node = m_focus.lock();
    auto *field = static_cast<TextField *>(node.get());
    return field && field->hasFocus() && field->stage() == this ? field : nullptr;
}

void Stage::focusChanged(TextField *field, bool focus)
{
    const auto current = m_focus.lock();
    if (!focus) {
        // A field that loses focus late must not clear the focus another field has since taken.
        if (current.get() == field)
            m_focus.reset();
        return;
    }
    // Set before the old field is told to give up focus, so that if it reports back here it is no
    // longer the current one and the new focus stays.
    m_focus = field->weak_from_this();
    // One field has the keyboard at a time.
    if (current && current.get() != field)
        static_cast<TextField *>(current.get())->setFocus(false);
}

namespace {
// Adds a node before its children and lower siblings before upper ones, as in painting, so the
// last entry is the topmost. A hidden node hides its whole subtree.
void collect(const DisplayObject &node, const QTransform &toStage, const QPointF &p,
             std::vector<DisplayObject *> &out)
{
    if (!node.visible())
        return;
    const QTransform mine = node.transform() * toStage;
    bool invertible = false;
    const QTransform back = mine.inverted(&invertible);
    // With a scale of 0 there is no way back to local space, so the node cannot be hit.
    if (invertible && node.hitTestLocal(back.map(p)))
        out.push_back(const_cast<DisplayObject *>(&node));
    for (const auto &c : node.children())
        collect(*c, mine, p, out);
}
} // namespace

std::vector<DisplayObject *> Stage::objectsUnderPoint(const QPointF &stagePoint) const
{
    std::vector<DisplayObject *> out;
    for (const auto &c : children())
        collect(*c, transform(), stagePoint, out);
    return out;
}

// Tries hits from the top down, and for each climbs to the nearest node that takes presses: a
// disabled label inside an enabled box hands its press to the box. If nothing on that path takes
// it, the next object below is tried.
DisplayObject *Stage::pressTarget(const QPointF &stagePoint) const
{
    const auto under = objectsUnderPoint(stagePoint);
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        for (DisplayObject *n = *it; n && n != this; n = n->parent()) {
            if (n->mouseEnabled())
                return n;
        }
    }
    return const_cast<Stage *>(this);
}

void Stage::startFrames(clk::Clock &clock, int intervalMs)
{
    m_frameTimer = std::make_unique<clk::Timer>(clock.repeating(intervalMs, [this] { frame(); }));
}

void Stage::stopFrames()
{
    m_frameTimer.reset();
}

// Collects without dispatching, because listeners may change the tree. The shared pointers keep
// collected nodes alive through the frame even if one is removed.
void Stage::tick(DisplayObject &node, std::vector<DisplayObject::Ptr> &listeners)
{
    if (node.hasEventListener(PointerEvent::ENTER_FRAME))
        listeners.push_back(node.shared_from_this());
    for (const auto &c : node.children())
        tick(*c, listeners);
}

void Stage::frame()
{
    ++m_frames;
    std::vector<DisplayObject::Ptr> listeners;
    for (const auto &c : children())
        tick(*c, listeners);
    if (hasEventListener(PointerEvent::ENTER_FRAME)) {
        PointerEvent event(PointerEvent::ENTER_FRAME, false, false, {});
        dispatchEvent(event);
    }
    for (const auto &node : listeners) {
        PointerEvent event(PointerEvent::ENTER_FRAME, false, false, {});
        node->dispatchEvent(event);
    }
    repaint();
}

// Holds the node weakly, so a queued node may be destroyed before the repaint.
void Stage::markDirty(DisplayObject *node)
{
    node->m_dirty = true;
    addDirtyRect(node->m_painted);
    m_dirtyNodes.push_back(node->weak_from_this());
}

void Stage::addDirtyRect(const QRectF &r)
{
    if (r.isNull() || !std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) ||
        !std::isfinite(r.height()))
        return;
    const QRect bounds(QPoint(0, 0), m_size);
    // The margin also rescues flat shapes: a line at (10,10) sized 20x0 becomes (8,8) sized 24x4,
    // where the unwidened box would be empty and dropped.
    const QRectF clipped = r.adjusted(-2, -2, 2, 2).intersected(QRectF(bounds));
    if (!clipped.isEmpty())
        m_dirtyRegion += clipped.toAlignedRect();
}

void Stage::repaint()
{
    // Adds where each changed node is now; its old place was added when it was marked. Nodes that
    // have left this stage just get their flag cleared.
    for (const auto &weak : m_dirtyNodes) {
        if (const auto node = weak.lock()) {
            node->m_dirty = false;
            if (node.get() != this && node->stage() == this)
                addDirtyRect(node->stageBounds());
        }
    }
    m_dirtyNodes.clear();
    // Set before the early return, so an idle frame reports an empty region.
    m_lastRepaint = m_dirtyRegion;
    if (m_dirtyRegion.isEmpty())
        return;
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(m_dirtyRegion);
    painter.fillRect(m_dirtyRegion.boundingRect(), Qt::white);
    // The bounding box serves to pass over distant subtrees; the painter's clip region makes the
    // exact cut.
    const QRectF clip = m_dirtyRegion.boundingRect();
    paintTree(painter, QTransform(), clip, true);
    m_dirtyRegion = QRegion();
    // The painter is closed and the region emptied before the callback, which may then read the
    // picture or mark new areas.
    painter.end();
    if (m_onRepaint)
        m_onRepaint(m_lastRepaint);
}

QImage Stage::renderNode(const DisplayObject &node, double scale, const QSize &logicalSize)
{
    // Rounds up to whole pixels and keeps at least 1 each way: 101x50 at scale 0.5 gives 51x25.
    const QSize pixels(std::max(1, int(std::ceil(logicalSize.width() * scale))),
                       std::max(1, int(std::ceil(logicalSize.height() * scale))));
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QTransform toDevice;
    toDevice.scale(scale, scale);
    // The node is painted at its own origin, so undo its place in its parent.
    toDevice = node.transform().inverted() * toDevice;
    // Passing false keeps this snapshot's coordinates out of the extents that screen repaints rely
    // on.
    node.paintTree(painter, toDevice, QRectF(QPointF(0, 0), QSizeF(pixels)), false);
    return image;
}

} // namespace markup
