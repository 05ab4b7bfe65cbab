#pragma once
// A spinner list: a column of values with the selected one in the middle row
// and its neighbours above and below. A tap on a neighbour, the wheel, a
// vertical drag or the arrow keys move the selection; with wrapping on, the
// values go round (after the last comes the first). Values are plain text.
#include <QStringList>
#include <QWidget>

namespace ui {

class SpinnerList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 5; // the middle one is the selection

    explicit SpinnerList(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    void setWrap(bool wrap) { m_wrap = wrap; update(); }
    bool wraps() const { return m_wrap; }

    int selectedIndex() const { return m_selected; } // -1 when empty
    QString selectedItem() const { return m_selected >= 0 ? m_items.at(m_selected) : QString(); }
    void setSelectedIndex(int index);
    // Moves the selection by `rows` (negative: up), wrapping or stopping at the ends.
    void stepBy(int rows);

    int rowHeight() const { return m_rowHeight; }
    // The value shown in visible row `row` (0 top .. kVisibleRows-1), or -1.
    int indexAtRow(int row) const;

    QSize sizeHint() const override;

signals:
    void selectedIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int rowAt(int y) const;

    QStringList m_items;
    int m_selected = -1;
    bool m_wrap = true;
    int m_rowHeight = 36;
    int m_pressY = -1;
    int m_dragRows = 0; // rows already moved by the current drag
    int m_wheelRemainder = 0;
};

} // namespace ui
