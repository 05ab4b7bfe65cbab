#pragma once
// The keyword panel's word list on screen: one column of rows of one fixed
// height over the word model, row i at i row heights, scrolled a row at a
// time. A stock table keeps a header entry per row and works every row's
// place out again after an insert; here a row's place is a product, so a new
// word costs the same however many are listed.
//
// Only what changes is painted as words come: a word listed below the rows
// on screen moves nothing that is shown, so only the scroll range grows (and
// the scroll bar, whose handle is at its smallest in a long list, is not
// painted either). Any other change (an insert among or above the rows
// shown, a removal, a reset, a new font) repaints the rows shown.
//
// Selection, the current word, clicks and keyboard moves are the item
// view's; a click chooses the word under it.
#include <QAbstractItemView>
#include <QList>

class KeywordWordTable : public QAbstractItemView {
    Q_OBJECT
public:
    explicit KeywordWordTable(QWidget *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    // The row at `y` in the viewport, or -1 past the rows.
    int rowAt(int y) const;

    void setModel(QAbstractItemModel *model) override;
    void reset() override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    int rowCount() const;
    // How many whole rows the viewport shows.
    int rowsThatFit() const;
    void relayout();
    // The scroll bar's range and steps for the rows there are now.
    void updateRange();
    // What is shown moved to verticalOffset().
    void followOffset();

    int m_rowHeight = 0;
    int m_offset = 0; // of what is on screen
    QList<QMetaObject::Connection> m_watching; // to the model shown
};
