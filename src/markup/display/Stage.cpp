#include "Stage.h"

#include "clock/Clock.h"

#include <QPainter>
#include <cmath>

namespace markup {

Stage::Stage(const QSize &size) : m_size(size), m_picture(size, QImage::Format_RGB32)
{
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
    DisplayObject *target = pressTarget(p);
    PointerEvent::Fields fields = keys;
    const QPointF local = target->globalToLocal(p);
    fields.localX = local.x();
    fields.localY = local.y();
    fields.buttonDown = buttonDown;
    PointerEvent event(type, true, false, fields);
    target->dispatchEvent(event);
}

void Stage::keyDown(int key)
{
    PointerEvent::Fields fields;
    fields.delta = key;
    PointerEvent event(PointerEvent::KEY_DOWN, true, false, fields);
    dispatchEvent(event);
}

namespace {
void collect(const DisplayObject &node, const QTransform &toStage, const QPointF &p,
             std::vector<DisplayObject *> &out)
{
    if (!node.visible())
        return;
    const QTransform mine = node.transform() * toStage;
    bool invertible = false;
    const QTransform back = mine.inverted(&invertible);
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
    const QRectF clipped = r.adjusted(-2, -2, 2, 2).intersected(QRectF(bounds));
    if (!clipped.isEmpty())
        m_dirtyRegion += clipped.toAlignedRect();
}

void Stage::repaint()
{
    for (const auto &weak : m_dirtyNodes) {
        if (const auto node = weak.lock()) {
            node->m_dirty = false;
            if (node.get() != this && node->stage() == this)
                addDirtyRect(node->stageBounds());
        }
    }
    m_dirtyNodes.clear();
    m_lastRepaint = m_dirtyRegion;
    if (m_dirtyRegion.isEmpty())
        return;
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(m_dirtyRegion);
    painter.fillRect(m_dirtyRegion.boundingRect(), Qt::white);
    const QRectF clip = m_dirtyRegion.boundingRect();
    paintTree(painter, QTransform(), clip, true);
    m_dirtyRegion = QRegion();
}

QImage Stage::renderNode(const DisplayObject &node, double scale, const QSize &logicalSize)
{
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
    node.paintTree(painter, toDevice, QRectF(QPointF(0, 0), QSizeF(pixels)), false);
    return image;
}

} // namespace markup
