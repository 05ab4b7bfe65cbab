/*
 * Wires a list view to its delegate, which depends on two settings: the row renderer and the fixed
 * height. Changing either one rebuilds the installed delegate: the renderer itself, a wrapper that
 * overrides its height, or a standard delegate.
 */
#include "List.h"

#include <QStyledItemDelegate>

namespace ui {

namespace {
// The standard renderer with the height every row is given.
class FixedHeightRenderer : public QStyledItemDelegate {
public:
    FixedHeightRenderer(QAbstractItemDelegate *inner, int height, QObject *parent)
        : QStyledItemDelegate(parent), m_inner(inner), m_height(height)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        if (m_inner)
            m_inner->paint(p, o, i);
        else
            QStyledItemDelegate::paint(p, o, i);
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // Only the height is replaced; the width is still the renderer's own.
        const int w = m_inner ? m_inner->sizeHint(o, i).width() : o.rect.width();
        return {w, m_height};
    }

private:
    QAbstractItemDelegate *m_inner;
    int m_height;
};
}

List::List(QWidget *parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { emit rowTapped(i.row()); });
}

void List::setRowRenderer(QAbstractItemDelegate *renderer)
{
    // Deletion waits for the event loop, so the old renderer outlives the switch to the new
    // delegate in install().
    if (m_renderer && m_renderer != renderer)
        m_renderer->deleteLater();
    m_renderer = renderer;
    if (renderer)
        renderer->setParent(this);
    install();
}

void List::setFixedRowHeight(int height)
{
    m_rowHeight = qMax(0, height);
    // Uniform sizes let the view measure one row for all, which holds only while the height is
    // fixed.
    setUniformItemSizes(m_rowHeight > 0);
    install();
}

void List::install()
{
    QAbstractItemDelegate *next = m_renderer.data();
    if (m_rowHeight > 0)
        next = new FixedHeightRenderer(m_renderer, m_rowHeight, this);
    else if (!next)
        next = new QStyledItemDelegate(this);
    // The view does not own its delegate, so the previous one is dropped here, after the new one
    // is in place. The caller's renderer is spared, since it may be wrapped now or needed again
    // when the fixed height is lifted.
    setItemDelegate(next);
    if (m_installed && m_installed != m_renderer)
        m_installed->deleteLater();
    m_installed = next;
    scheduleDelayedItemsLayout();
}

} // namespace ui
