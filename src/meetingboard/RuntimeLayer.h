#pragma once
// The board's runtime layer: the display nodes of the page's shapes, where
// the child at index d is the node of the shape whose depth is d, or an
// empty placeholder when no shape has that depth. Placing, moving and
// removing a node touch only its own indexes; nothing is sorted.
//
// Depths come from the server, so they are checked: a depth that is not a
// whole number from 0 to kMaxDepth - 1 puts the node on top of every indexed
// child without taking an index; a depth that another shape's node holds
// never evicts that node: the newcomer waits, hidden, until the index frees
// or its own depth changes.
#include <QGraphicsItem>
#include <unordered_map>
#include <vector>

namespace meetingboard {

class DisplayNode;

class RuntimeLayer : public QGraphicsItem {
public:
    static constexpr int kMaxDepth = 1 << 20;

    explicit RuntimeLayer(QGraphicsItem *parent = nullptr);
    ~RuntimeLayer() override;

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    // Takes the node in (it becomes a child of the layer) at `depth`.
    void place(DisplayNode *node, double depth);
    // A placeholder takes the node's present index, then the node is placed at `depth`.
    void move(DisplayNode *node, double depth);
    // A placeholder takes the node's index; the node leaves the layer (not deleted).
    void remove(DisplayNode *node);
    // Deletes every node; the child count becomes 0.
    void clear();

    // Indexed children, placeholders included.
    int childCount() const { return int(m_slots.size()); }
    // The node at index i, or null for a placeholder.
    DisplayNode *childAt(int i) const;
    int topCount() const { return int(m_top.size()); }
    int waitingCount() const;
    // The nodes' content, in the layer's coordinates.
    QRectF contentRect() const;

    static bool validDepth(double depth);

private:
    void freeIndex(int index);
    void unlink(DisplayNode *node);
    void putOnTop(DisplayNode *node);

    std::vector<DisplayNode *> m_slots;
    std::vector<DisplayNode *> m_top;
    std::unordered_map<int, std::vector<DisplayNode *>> m_waiting;
    double m_topZ = kMaxDepth;
};

} // namespace meetingboard
