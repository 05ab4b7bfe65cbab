#pragma once
// A list of rows drawn by a row renderer (a Qt item delegate). With a fixed
// row height the list tells Qt that every row has the same size, so laying
// out a list of 100,000 rows asks the renderer for one row's size, not for
// each; without one, each row takes the height its renderer gives it.
// Text rows are plain text (the standard delegate never interprets HTML).
#include <QListView>
#include <QPointer>

class QAbstractItemDelegate;

namespace ui {

class List : public QListView {
    Q_OBJECT
public:
    explicit List(QWidget *parent = nullptr);

    // The renderer of every row; the list takes ownership. Null restores the
    // standard one.
    void setRowRenderer(QAbstractItemDelegate *renderer);
    // 0: rows are sized by their renderer.
    void setFixedRowHeight(int height);
    int fixedRowHeight() const { return m_rowHeight; }

signals:
    // A row was tapped (clicked and released on the same row).
    void rowTapped(int row);

private:
    void install();
    QPointer<QAbstractItemDelegate> m_renderer; // null: the standard one
    QPointer<QAbstractItemDelegate> m_installed;
    int m_rowHeight = 0;
};

} // namespace ui
