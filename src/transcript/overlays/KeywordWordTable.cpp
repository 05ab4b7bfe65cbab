#include "KeywordWordTable.h"

#include "ui/ScrollBar.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

KeywordWordTable::KeywordWordTable(QWidget *parent) : QAbstractItemView(parent)
{
    setVerticalScrollBar(new ui::ScrollBar(Qt::Vertical));
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabKeyNavigation(true);
    m_rowHeight = fontMetrics().height() + 4;
}

int KeywordWordTable::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int KeywordWordTable::rowsThatFit() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

int KeywordWordTable::verticalOffset() const
{
    // A row at a time, but at the end of the range the last row stands whole
    // at the bottom.
    const QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() == bar->maximum()) {
        return std::max(0, rowCount() * m_rowHeight - viewport()->height());
    }
    return bar->value() * m_rowHeight;
}

void KeywordWordTable::followOffset()
{
    const int offset = verticalOffset();
    if (offset != m_offset) {
        viewport()->scroll(0, m_offset - offset);
        m_offset = offset;
    }
}

int KeywordWordTable::rowAt(int y) const
{
    const int at = y + verticalOffset();
    if (at < 0) {
        return -1;
    }
    const int row = at / m_rowHeight;
    return row < rowCount() ? row : -1;
}

void KeywordWordTable::setModel(QAbstractItemModel *model)
{
    if (model == this->model()) {
        return;
    }
    for (const QMetaObject::Connection &c : std::as_const(m_watching)) {
        disconnect(c);
    }
    m_watching.clear();
    QAbstractItemView::setModel(model);
    if (model) {
        const auto again = [this] { relayout(); };
        m_watching << connect(model, &QAbstractItemModel::rowsRemoved, this, again)
                   << connect(model, &QAbstractItemModel::rowsMoved, this, again)
                   << connect(model, &QAbstractItemModel::modelReset, this, again)
                   << connect(model, &QAbstractItemModel::layoutChanged, this, again);
    }
    relayout();
}

void KeywordWordTable::relayout()
{
    updateGeometries();
    viewport()->update();
}

QRect KeywordWordTable::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) {
        return {};
    }
    return {0, index.row() * m_rowHeight - verticalOffset(), viewport()->width(), m_rowHeight};
}

QModelIndex KeywordWordTable::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    return row < 0 || point.x() < 0 || point.x() >= viewport()->width() ? QModelIndex()
                                                                          : model()->index(row, 0, rootIndex());
}

void KeywordWordTable::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex()) {
        return;
    }
    const int row = index.row();
    const int top = verticalScrollBar()->value();
    const int fit = rowsThatFit();
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - fit + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - fit / 2);
        break;
    case EnsureVisible:
        if (row < top) {
            verticalScrollBar()->setValue(row);
        } else if (row >= top + fit) {
            verticalScrollBar()->setValue(row - fit + 1);
        }
        break;
    }
}

QModelIndex KeywordWordTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // As a one-column table moves: a row at a time, a page from the row's
    // edge, Home and End along the row (with Ctrl to the first and last row).
    const int bottom = rowCount() - 1;
    if (bottom < 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return model()->index(0, 0, rootIndex());
    }
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
        row = std::min(bottom, row + 1);
        break;
    case MovePrevious:
        row = row > 0 ? row - 1 : bottom;
        break;
    case MoveNext:
        row = row < bottom ? row + 1 : 0;
        break;
    case MovePageUp:
        row = rowAt(visualRect(current).bottom() - viewport()->height());
        row = row < 0 ? 0 : row;
        break;
    case MovePageDown:
        row = rowAt(visualRect(current).top() + viewport()->height());
        row = row < 0 ? bottom : row;
        break;
    case MoveHome:
        row = modifiers & Qt::ControlModifier ? 0 : row;
        break;
    case MoveEnd:
        row = modifiers & Qt::ControlModifier ? bottom : row;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(row, 0, rootIndex());
}

void KeywordWordTable::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int count = rowCount();
    if (!selectionModel() || count == 0) {
        return;
    }
    const QRect r = rect.normalized();
    const int top = std::clamp((verticalOffset() + r.top()) / m_rowHeight, 0, count - 1);
    const int bottom = std::clamp((verticalOffset() + r.bottom()) / m_rowHeight, 0, count - 1);
    selectionModel()->select(QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, 0, rootIndex())),
                             command);
}

QRegion KeywordWordTable::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex() || range.left() > 0) {
            continue;
        }
        const QRect first = visualRect(model()->index(range.top(), 0, rootIndex()));
        region += QRect(first.left(), first.top(), first.width(), (range.bottom() - range.top() + 1) * m_rowHeight);
    }
    return region;
}

void KeywordWordTable::updateRange()
{
    const int fit = rowsThatFit();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(fit);
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - fit));
    // The range moves the offset at the end of it without a scroll.
    followOffset();
}

// A new list is laid out in the turn it comes: the view's own deferred
// layout would paint every row shown a second time on the next turn.
void KeywordWordTable::reset()
{
    QAbstractItemView::reset();
    doItemsLayout();
}

void KeywordWordTable::updateGeometries()
{
    updateRange();
    QAbstractItemView::updateGeometries();
}

void KeywordWordTable::scrollContentsBy(int, int)
{
    followOffset();
}

void KeywordWordTable::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex()) {
        return;
    }
    // The last row on screen before the insert (past the rows when they end
    // above the bottom of the view: a row added there is seen).
    const int shown = (m_offset + viewport()->height() - 1) / m_rowHeight;
    const int before = rowCount() - (end - start + 1);
    const int offset = m_offset;
    // The range alone: the item view's own geometry work (a timer to fetch
    // more rows, which this model never has) is not needed for a row.
    updateRange();
    if (shown < before && start > shown) {
        return; // below what is shown: only the range grew
    }
    // Among the rows shown, with the view where it was: the rows from the
    // insert down move down on screen and only the new rows are painted. (A
    // focused row's frame reaches past its row: then all is painted.)
    const int top = start * m_rowHeight - m_offset;
    const bool focusShown = (hasFocus() || viewport()->hasFocus()) && currentIndex().isValid();
    if (m_offset == offset && top >= 0 && !focusShown) {
        const QRect below(0, top, viewport()->width(), viewport()->height() - top);
        viewport()->scroll(0, (end - start + 1) * m_rowHeight, below);
        return;
    }
    viewport()->update();
}

void KeywordWordTable::initViewItemOption(QStyleOptionViewItem *option) const
{
    QAbstractItemView::initViewItemOption(option);
    // The whole row is the word: it shows selected edge to edge.
    option->showDecorationSelected = true;
}

void KeywordWordTable::paintEvent(QPaintEvent *e)
{
    if (!model()) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool focus = (hasFocus() || viewport()->hasFocus()) && currentIndex().isValid();
    const QRect area = e->rect();
    const int first = rowAt(std::max(0, area.top()));
    if (first < 0) {
        return; // below the rows
    }
    const int lastAt = rowAt(area.bottom());
    const int last = lastAt < 0 ? rowCount() - 1 : lastAt;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        option.features = QStyleOptionViewItem::None;
        if (alternatingRowColors() && row % 2 == 1) {
            option.features |= QStyleOptionViewItem::Alternate;
        }
        if (selectionModel() && selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (state & QStyle::State_Enabled) {
            const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
            if (!enabled) {
                option.state &= ~QStyle::State_Enabled;
            }
            option.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && index == currentIndex()) {
            option.state |= QStyle::State_HasFocus;
        }
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void KeywordWordTable::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_rowHeight = fontMetrics().height() + 4;
    }
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange
        || e->type() == QEvent::LayoutDirectionChange) {
        relayout();
    }
    QAbstractItemView::changeEvent(e);
}
