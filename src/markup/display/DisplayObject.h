#pragma once
// A node of the retained 2D tree that a drawing area is: a position, a
// rotation and scale, visibility, an id and a name, its own vector drawing,
// and children kept in explicit order (index 0 is painted first, at the
// bottom). Events bubble from a node to its parent. Nodes are shared: the
// parent holds its children, and other owners (a shape registry) may hold
// them while they are out of the tree.
#include "display/VectorDrawing.h"
#include "events/EventDispatcher.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace markup {

class Stage;

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    using Ptr = std::shared_ptr<DisplayObject>;

    DisplayObject();
    ~DisplayObject() override;

    const QString &id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    double x() const { return m_x; }
    double y() const { return m_y; }
    void setX(double x);
    void setY(double y);
    void move(double x, double y);
    double rotation() const { return m_rotation; }
    void setRotation(double degrees);
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScale(double sx, double sy);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool includeInLayout() const { return m_includeInLayout; }
    void setIncludeInLayout(bool include) { m_includeInLayout = include; }
    // Whether a press can land on this node (its children are tested anyway).
    bool mouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool enabled) { m_mouseEnabled = enabled; }

    // The laid-out size: the measured size times the scale.
    double width() const { return measuredSize().width() * m_scaleX; }
    double height() const { return measuredSize().height() * m_scaleY; }
    // The size a component reports to layout; by default the painted extent
    // of the node and its children.
    virtual QSizeF measuredSize() const;

    VectorDrawing &graphics() { return m_graphics; }
    const VectorDrawing &graphics() const { return m_graphics; }

    DisplayObject *parent() const { return m_parent; }
    int numChildren() const { return int(m_children.size()); }
    DisplayObject *childAt(int index) const;
    const std::vector<Ptr> &children() const { return m_children; }
    DisplayObject *childByName(const QString &name) const;
    // Appends on top; a node that is already a child moves to the top.
    void addChild(const Ptr &child);
    // Inserts at the index (clamped to 0..count); a child moves there.
    void addChildAt(const Ptr &child, int index);
    // False when the node is not a child.
    bool removeChild(DisplayObject *child);
    // Removes every child the predicate picks, in one pass over the children.
    int removeChildrenIf(const std::function<bool(const DisplayObject &)> &pick);
    int getChildIndex(const DisplayObject *child) const;
    // Moves a child to the index, clamped to the children's range.
    void setChildIndex(DisplayObject *child, int index);
    // The node itself or any node below it.
    bool contains(const DisplayObject *node) const;

    QTransform transform() const;      // local to parent
    QTransform stageTransform() const; // local to the root of the tree
    QPointF localToGlobal(const QPointF &p) const { return stageTransform().map(p); }
    QPointF globalToLocal(const QPointF &p) const;
    // The painted extent of this node and its children in this node's space.
    QRectF subtreeBounds() const;
    // The same in the root's space.
    QRectF stageBounds() const { return stageTransform().mapRect(subtreeBounds()); }

    // Whether the point (local space) falls on this node's own drawing.
    virtual bool hitTestLocal(const QPointF &p) const { return m_graphics.contains(p); }
    // Paints this node and its children; subtrees outside `clip` (root space)
    // are passed over. `record` keeps the painted extent for later repaints
    // (the stage's own screen); snapshots at other scales pass false.
    void paintTree(QPainter &painter, const QTransform &toDevice, const QRectF &clip, bool record) const;

    Stage *stage() const;
    // Tells the stage that this node must be painted again.
    void invalidate();

    EventDispatcher *eventParent() const override { return m_parent; }

protected:
    std::shared_ptr<void> pin() override { return weak_from_this().lock(); }
    // Painting of the node's own content, below its children.
    virtual void paintSelf(QPainter &painter) const { m_graphics.paint(painter); }
    // Bounds of the node's own content, in its space.
    virtual QRectF selfBounds() const { return m_graphics.bounds(); }

private:
    friend class Stage;
    void detach(DisplayObject *child);

    QString m_id;
    QString m_name;
    double m_x = 0;
    double m_y = 0;
    double m_rotation = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    bool m_visible = true;
    bool m_includeInLayout = true;
    bool m_mouseEnabled = true;
    VectorDrawing m_graphics;
    DisplayObject *m_parent = nullptr;
    std::vector<Ptr> m_children;
    // Stage-space extent at the last paint, for repainting what it covered.
    mutable QRectF m_painted;
    bool m_dirty = false;
};

} // namespace markup
