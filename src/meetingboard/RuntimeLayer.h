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

    // Takes the node in at `depth`. In a scene the nodes are top-level items
    // (so the scene's index culls them when it paints a small area), stacked
    // by their z value; outside a scene they are the layer's children.
    void place(DisplayNode *node, double depth);
    // A placeholder takes the node's present index, then the node is placed at `depth`.
    void move(DisplayNode *node, double depth);
    // A placeholder takes the node's index; the node leaves the layer (not deleted).
    void remove(DisplayNode *node);
    // A node being deleted leaves the layer.
    void forget(DisplayNode *node);
    // Deletes every node; the child count becomes 0.
    void clear();

    // Indexed children, placeholders included.
    int childCount() const { return int(m_slots.size()); }
    // The node at index i, or null for a placeholder.
    DisplayNode *childAt(int i) const;
    int topCount() const { return int(m_top.size()); }
    int waitingCount() const;
    // The nodes' content, in the layer's coordinates. Kept as nodes grow;
    // measured again over every node only after one shrank or left.
    QRectF contentRect() const;
    // A node's content changed from `before` to its contentRect().
    void nodeMeasured(const DisplayNode *node, const QRectF &before);

    static bool validDepth(double depth);

private:
    void freeIndex(int index);
    void unlink(DisplayNode *node);
    void putOnTop(DisplayNode *node);
    void grow(const DisplayNode *node);

    std::vector<DisplayNode *> m_slots;
    std::vector<DisplayNode *> m_top;
    std::unordered_map<int, std::vector<DisplayNode *>> m_waiting;
    double m_topZ = kMaxDepth;
    mutable QRectF m_content;
    mutable bool m_contentStale = false;
};

} // namespace meetingboard
