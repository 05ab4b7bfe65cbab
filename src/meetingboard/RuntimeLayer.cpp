/*
 * Keeps nodes in slots by depth, with at most one node per depth. A node whose depth is taken
 * waits hidden in a queue for that depth, and one without a usable depth goes on top of the rest.
 * place() chooses between these, unlink() undoes the choice and promotes the next waiting node,
 * and move(), remove() and forget() build on them. The rectangle around the content is cached: it
 * grows directly, but anything that might shrink it marks it stale for contentRect() to recompute.
 */
#include "RuntimeLayer.h"

#include "DisplayNode.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>

namespace meetingboard {

RuntimeLayer::RuntimeLayer(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlag(ItemHasNoContents);
}

RuntimeLayer::~RuntimeLayer()
{
    clear();
}

void RuntimeLayer::forget(DisplayNode *node)
{
    // Unlike remove(), this leaves the node's scene, parent and visibility as they are.
    unlink(node);
    node->layer = nullptr;
}

bool RuntimeLayer::validDepth(double depth)
{
    // The value becomes a vector index, so it must be whole and bounded; -1, 2.5 and NaN all send
    // a node to the top.
    return std::isfinite(depth) && depth >= 0 && depth < kMaxDepth && std::trunc(depth) == depth;
}

DisplayNode *RuntimeLayer::childAt(int i) const
{
    return i >= 0 && i < int(m_slots.size()) ? m_slots[size_t(i)] : nullptr;
}

int RuntimeLayer::waitingCount() const
{
    size_t n = 0;
    for (const auto &[depth, nodes] : m_waiting)
        n += nodes.size();
    return int(n);
}

void RuntimeLayer::putOnTop(DisplayNode *node)
{
    node->place = DisplayNode::Place::Top;
    node->layerIndex = -1;
    m_top.push_back(node);
    // The counter restarts at kMaxDepth in clear(), above any slot depth, and rises so that later
    // nodes cover earlier ones.
    node->setZValue(m_topZ++);
    node->setVisible(true);
    grow(node);
}

void RuntimeLayer::place(DisplayNode *node, double depth)
{
    // Does not look for an earlier position of the node, so a node already in the layer has to be
    // unlinked first, as move() does.
    node->layer = this;
    if (QGraphicsScene *s = scene()) {
        if (node->scene() != s) {
            node->setParentItem(nullptr);
            s->addItem(node);
        }
    } else if (node->parentItem() != this) {
        node->setParentItem(this);
    }
    if (!validDepth(depth)) {
        node->wantedDepth = -1;
        putOnTop(node);
        return;
    }
    const int d = int(depth);
    node->wantedDepth = d;
    // Depth 5 in an empty layer makes six slots, with 0 to 4 left null.
    if (size_t(d) >= m_slots.size())
        m_slots.resize(size_t(d) + 1, nullptr);
    if (m_slots[size_t(d)] && m_slots[size_t(d)] != node) {
        node->place = DisplayNode::Place::Waiting;
        node->layerIndex = -1;
        node->setVisible(false);
        m_waiting[d].push_back(node);
        return;
    }
    m_slots[size_t(d)] = node;
    node->place = DisplayNode::Place::Indexed;
    node->layerIndex = d;
    node->setZValue(d);
    node->setVisible(true);
    grow(node);
}

void RuntimeLayer::grow(const DisplayNode *node)
{
    const QRectF r = node->contentRect();
    // Growing a stale rectangle is pointless, as contentRect() rebuilds it anyway.
    if (!m_contentStale && !r.isNull())
        m_content = m_content.isNull() ? r : m_content | r;
}

void RuntimeLayer::unlink(DisplayNode *node)
{
    switch (node->place) {
    case DisplayNode::Place::Indexed: {
        const int index = node->layerIndex;
        if (index >= 0 && index < int(m_slots.size()) && m_slots[size_t(index)] == node) {
            m_slots[size_t(index)] = nullptr;
            freeIndex(index);
        }
        break;
    }
    case DisplayNode::Place::Waiting: {
        auto it = m_waiting.find(node->wantedDepth);
        if (it != m_waiting.end()) {
            std::erase(it->second, node);
            // A queue is dropped as soon as it is empty; freeIndex() relies on that when it takes
            // front().
            if (it->second.empty())
                m_waiting.erase(it);
        }
        break;
    }
    case DisplayNode::Place::Top:
        std::erase(m_top, node);
        break;
    case DisplayNode::Place::None:
        break;
    }
    node->place = DisplayNode::Place::None;
    node->layerIndex = -1;
    // The node may have held an edge of the content, which only a full pass can tell.
    m_contentStale = true;
}

void RuntimeLayer::freeIndex(int index)
{
    auto it = m_waiting.find(index);
    if (it == m_waiting.end())
        return;
    // First come, first served: the node that has waited longest gets the slot.
    DisplayNode *next = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty())
        m_waiting.erase(it);
    m_slots[size_t(index)] = next;
    next->place = DisplayNode::Place::Indexed;
    next->layerIndex = index;
    next->setZValue(index);
    next->setVisible(true);
    grow(next);
}

void RuntimeLayer::move(DisplayNode *node, double depth)
{
    // Frees the old slot before placing, so moving a node to the depth it already has puts it
    // behind any nodes waiting there.
    unlink(node);
    place(node, depth);
}

void RuntimeLayer::remove(DisplayNode *node)
{
    unlink(node);
    // The node is taken out but not deleted; the caller has to see to it from here on.
    node->layer = nullptr;
    node->setVisible(false);
    if (node->scene())
        node->scene()->removeItem(node);
    node->setParentItem(nullptr);
}

void RuntimeLayer::clear()
{
    // The layer owns its nodes. They are collected first, and the containers and layer pointers
    // are reset before the deletes, so that no list refers to a deleted node.
    std::vector<DisplayNode *> all;
    for (DisplayNode *n : m_slots) {
        if (n)
            all.push_back(n);
    }
    all.insert(all.end(), m_top.begin(), m_top.end());
    for (auto &[d, nodes] : m_waiting)
        all.insert(all.end(), nodes.begin(), nodes.end());
    m_slots.clear();
    m_top.clear();
    m_waiting.clear();
    for (DisplayNode *n : all) {
        n->layer = nullptr;
        delete n;
    }
    m_topZ = kMaxDepth;
    m_content = QRectF();
    m_contentStale = false;
}

void RuntimeLayer::nodeMeasured(const DisplayNode *node, const QRectF &before)
{
    if (m_contentStale || !node->isVisible())
        return;
    const QRectF now = node->contentRect();
    // Shrinking from 100 to 80 wide makes the cache stale, while growing from 80 to 100 only needs
    // the union below.
    if (!before.isNull() && !now.contains(before)) {
        m_contentStale = true; // it may have held an edge
        return;
    }
    if (!now.isNull())
        m_content = m_content.isNull() ? now : m_content | now;
}

QRectF RuntimeLayer::contentRect() const
{
    if (!m_contentStale)
        return m_content;
    m_contentStale = false;
    QRectF r;
    auto add = [&r](const DisplayNode *n) {
        const QRectF c = n->contentRect();
        if (!c.isNull())
            r = r.isNull() ? c : r | c;
    };
    // Waiting nodes are hidden and so do not count towards the content.
    for (const DisplayNode *n : m_slots) {
        if (n)
            add(n);
    }
    for (const DisplayNode *n : m_top)
        add(n);
    m_content = r;
    return r;
}

} // namespace meetingboard
