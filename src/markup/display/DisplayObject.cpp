/*
 * Keeps the tree's links, order and geometry, and reports changes to the stage for repainting. A
 * setter calls invalidate, which queues the node once with the stage at the root; the stage later
 * measures its new extent and calls paintTree, which records what each node covered. Links down
 * are shared pointers and links up are raw, so every removal must clear the child's parent.
 * Transforms are combined from the node up to the root, both for painting and for mapping points.
 */
#include "DisplayObject.h"

#include "display/Stage.h"

#include <QPainter>
#include <algorithm>

namespace markup {

DisplayObject::DisplayObject() : m_graphics(this) {}

// Children may outlive this node through other owners, so their raw parent pointers must not be
// left dangling.
DisplayObject::~DisplayObject()
{
    for (const Ptr &c : m_children)
        c->m_parent = nullptr;
}

void DisplayObject::setX(double x)
{
    if (x == m_x)
        return;
    // The order with the assignment is free: the old place comes from the last paint and the new
    // one is measured at the repaint.
    invalidate();
    m_x = x;
}

void DisplayObject::setY(double y)
{
    if (y == m_y)
        return;
    invalidate();
    m_y = y;
}

void DisplayObject::move(double x, double y)
{
    setX(x);
    setY(y);
}

void DisplayObject::setRotation(double degrees)
{
    invalidate();
    m_rotation = degrees;
}

void DisplayObject::setScale(double sx, double sy)
{
    invalidate();
    m_scaleX = sx;
    m_scaleY = sy;
}

void DisplayObject::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    invalidate();
    m_visible = visible;
}

QSizeF DisplayObject::measuredSize() const
{
    return subtreeBounds().size();
}

DisplayObject *DisplayObject::childAt(int index) const
{
    return index >= 0 && index < numChildren() ? m_children[size_t(index)].get() : nullptr;
}

DisplayObject *DisplayObject::childByName(const QString &name) const
{
    for (const Ptr &c : m_children) {
        if (c->m_name == name)
            return c.get();
    }
    return nullptr;
}

void DisplayObject::addChild(const Ptr &child)
{
    addChildAt(child, numChildren());
}

// Null, the node itself and its ancestors are refused, since the last two would make a cycle.
void DisplayObject::addChildAt(const Ptr &child, int index)
{
    if (!child || child.get() == this || child->contains(this))
        return;
    // The argument may refer to the very slot that detach erases, so a copy is needed.
    Ptr keep = child;
    if (child->m_parent)
        child->m_parent->detach(child.get());
    // Clamped after the detach, which may have shortened the list: re-adding one of 3 children
    // asks for index 3, but 2 remain, so it goes in at 2.
    index = std::clamp(index, 0, numChildren());
    m_children.insert(m_children.begin() + index, keep);
    keep->m_parent = this;
    // A flag left from an earlier tree would make invalidate return without telling this stage.
    keep->m_dirty = false;
    keep->invalidate();
}

// The caller must hold a reference, because the erase may drop the last one kept by the tree.
void DisplayObject::detach(DisplayObject *child)
{
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [child](const Ptr &c) { return c.get() == child; });
    if (it == m_children.end())
        return;
    if (Stage *s = stage())
        s->addDirtyRect(child->m_painted);
    child->m_painted = QRectF();
    child->m_parent = nullptr;
    m_children.erase(it);
}

bool DisplayObject::removeChild(DisplayObject *child)
{
    if (!child || child->m_parent != this)
        return false;
    const Ptr keep = child->shared_from_this();
    detach(child);
    return true;
}

// Both groups keep their order. The predicate must not walk this node's children, as those already
// sorted have been moved out of the list.
int DisplayObject::removeChildrenIf(const std::function<bool(const DisplayObject &)> &pick)
{
    Stage *s = stage();
    std::vector<Ptr> kept;
    std::vector<Ptr> gone;
    kept.reserve(m_children.size());
    for (Ptr &c : m_children)
        (pick(*c) ? gone : kept).push_back(std::move(c));
    m_children = std::move(kept);
    for (const Ptr &c : gone) {
        if (s)
            s->addDirtyRect(c->m_painted);
        c->m_painted = QRectF();
        c->m_parent = nullptr;
    }
    return int(gone.size());
}

int DisplayObject::getChildIndex(const DisplayObject *child) const
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].get() == child)
            return int(i);
    }
    return -1;
}

void DisplayObject::setChildIndex(DisplayObject *child, int index)
{
    const int from = getChildIndex(child);
    // Leaving here for a stranger also ensures at least one child, without which the clamp below
    // would have no valid range.
    if (from < 0)
        return;
    index = std::clamp(index, 0, numChildren() - 1);
    if (index == from)
        return;
    Ptr keep = m_children[size_t(from)];
    // The index is the final place: moving a to 2 in a, b, c leaves b, c, then gives b, c, a.
    m_children.erase(m_children.begin() + from);
    m_children.insert(m_children.begin() + index, keep);
    keep->invalidate();
}

bool DisplayObject::contains(const DisplayObject *node) const
{
    for (; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

// A point is scaled first, then rotated, then moved: with x = 10 and scale 2, local (3,0) lands at
// (16,0).
QTransform DisplayObject::transform() const
{
    QTransform t;
    t.translate(m_x, m_y);
    if (m_rotation != 0)
        t.rotate(m_rotation);
    if (m_scaleX != 1 || m_scaleY != 1)
        t.scale(m_scaleX, m_scaleY);
    return t;
}

QTransform DisplayObject::stageTransform() const
{
    QTransform t = transform();
    for (const DisplayObject *p = m_parent; p; p = p->m_parent)
        t = t * p->transform();
    return t;
}

// Where a scale of 0 makes the transform singular, Qt's inverse is the identity and the point
// comes back unchanged.
QPointF DisplayObject::globalToLocal(const QPointF &p) const
{
    return stageTransform().inverted().map(p);
}

QRectF DisplayObject::subtreeBounds() const
{
    QRectF r = selfBounds();
    for (const Ptr &c : m_children) {
        if (!c->m_visible)
            continue;
        const QRectF b = c->transform().mapRect(c->subtreeBounds());
        // Null means both sides are zero, so a flat 10x0 box still counts.
        if (b.isNull())
            continue;
        r = r.isNull() ? b : r.united(b);
    }
    return r;
}

void DisplayObject::paintTree(QPainter &painter, const QTransform &toDevice, const QRectF &clip,
                              bool record) const
{
    if (!m_visible)
        return;
    const QTransform mine = transform() * toDevice;
    const QRectF extent = mine.mapRect(subtreeBounds());
    // Recorded before the clip test, so a node that is passed over still has its current extent.
    if (record)
        m_painted = extent;
    // A flat extent never intersects in Qt's terms, so it is painted without the test.
    if (!extent.intersects(clip) && !(extent.width() == 0 || extent.height() == 0))
        return;
    painter.setTransform(mine);
    paintSelf(painter);
    for (const Ptr &c : m_children)
        c->paintTree(painter, mine, clip, record);
}

// Null when the root of the tree is not a stage.
Stage *DisplayObject::stage() const
{
    const DisplayObject *root = this;
    while (root->m_parent)
        root = root->m_parent;
    return dynamic_cast<Stage *>(const_cast<DisplayObject *>(root));
}

void DisplayObject::invalidate()
{
    if (m_dirty)
        return;
    if (Stage *s = stage())
        s->markDirty(this);
}

} // namespace markup
