/*
 * Shows a column of values with the selected one in the middle row, and turns drags, taps, the
 * wheel and the arrow keys into stepBy() calls. stepBy() wraps the index if asked to, and
 * setSelectedIndex() bounds it, repaints and signals. Painting and tapping both use indexAtRow(),
 * so a tap acts on the value drawn there.
 */
#include "SpinnerList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace ui {

SpinnerList::SpinnerList(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_rowHeight = qMax(32, fontMetrics().height() + 14);
}

QSize SpinnerList::sizeHint() const
{
    int w = 80;
    for (const QString &s : m_items)
        w = qMax(w, fontMetrics().horizontalAdvance(s) + 32);
    return {w, m_rowHeight * kVisibleRows};
}

void SpinnerList::setItems(const QStringList &items)
{
    m_items = items;
    // The position is kept where it still exists: index 5 in a list cut to 3 values becomes 2, and
    // -1 becomes 0.
    const int next = m_items.isEmpty() ? -1 : qBound(0, m_selected, int(m_items.size()) - 1);
    // Matches no index and not the -1 of an empty list either, so the signal comes even when the
    // number stays the same but the text behind it may differ.
    m_selected = -2; // force the notification
    setSelectedIndex(next);
    updateGeometry();
}

void SpinnerList::setSelectedIndex(int index)
{
    if (m_items.isEmpty())
        index = -1;
    else
        index = qBound(0, index, int(m_items.size()) - 1);
    if (index == m_selected)
        return;
    m_selected = index;
    update();
    emit selectedIndexChanged(index);
}

void SpinnerList::stepBy(int rows)
{
    if (m_items.isEmpty() || rows == 0)
        return;
    const int n = int(m_items.size());
    int next = m_selected + rows;
    // The remainder keeps the sign in C++, so n is added: with 12 values, one step back from 0
    // gives -1, then 11. Without wrapping, setSelectedIndex() stops at the ends.
    if (m_wrap)
        next = ((next % n) + n) % n;
    setSelectedIndex(next);
}

int SpinnerList::indexAtRow(int row) const
{
    if (m_selected < 0 || row < 0 || row >= kVisibleRows)
        return -1;
    const int n = int(m_items.size());
    int i = m_selected + row - kVisibleRows / 2;
    if (m_wrap && n >= kVisibleRows) // fewer values would show twice
        return ((i % n) + n) % n;
    return i >= 0 && i < n ? i : -1;
}

int SpinnerList::rowAt(int y) const
{
    const int top = (height() - m_rowHeight * kVisibleRows) / 2;
    // Integer division rounds toward zero, so a point just above the rows would count as row 0
    // without the sign check. Rows past the last are left to the caller.
    return (y - top) >= 0 ? (y - top) / m_rowHeight : -1;
}

void SpinnerList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int top = (height() - m_rowHeight * kVisibleRows) / 2;
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QRect mid(0, top + m_rowHeight * (kVisibleRows / 2), width(), m_rowHeight);
    p.fillRect(mid, palette().color(QPalette::AlternateBase));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(mid.topLeft(), mid.topRight());
    p.drawLine(mid.bottomLeft(), mid.bottomRight());
    for (int row = 0; row < kVisibleRows; ++row) {
        const int i = indexAtRow(row);
        if (i < 0)
            continue;
        QColor c = palette().color(QPalette::Text);
        if (row != kVisibleRows / 2)
            c.setAlpha(row == 0 || row == kVisibleRows - 1 ? 90 : 160);
        p.setPen(c);
        p.drawText(QRect(0, top + row * m_rowHeight, width(), m_rowHeight), Qt::AlignCenter, m_items.at(i));
    }
}

void SpinnerList::mousePressEvent(QMouseEvent *e)
{
    m_pressY = int(e->position().y());
    m_dragRows = 0;
}

void SpinnerList::mouseMoveEvent(QMouseEvent *e)
{
    if (m_pressY < 0)
        return;
    // Dragging up by a row brings the next value into the middle.
    const int rows = (m_pressY - int(e->position().y())) / m_rowHeight;
    // Rows are counted from the press point and only the difference is stepped: with rows of 32,
    // 70 pixels up makes 2, and coming back to 40 steps by -1.
    if (rows != m_dragRows) {
        stepBy(rows - m_dragRows);
        m_dragRows = rows;
    }
}

void SpinnerList::mouseReleaseEvent(QMouseEvent *e)
{
    // A drag that ends less than a row from its start counts as a tap too.
    if (m_pressY >= 0 && m_dragRows == 0) {
        const int row = rowAt(int(e->position().y()));
        if (row >= 0 && row < kVisibleRows && indexAtRow(row) >= 0)
            stepBy(row - kVisibleRows / 2);
    }
    m_pressY = -1;
}

void SpinnerList::wheelEvent(QWheelEvent *e)
{
    // Fine wheels and touchpads send parts of a 120-unit notch, which add up here: three deltas of
    // 50 give one row and leave 30.
    m_wheelRemainder += e->angleDelta().y();
    const int rows = m_wheelRemainder / 120;
    m_wheelRemainder -= rows * 120;
    stepBy(-rows);
    e->accept();
}

void SpinnerList::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Up)
        stepBy(-1);
    else if (e->key() == Qt::Key_Down)
        stepBy(1);
    else
        QWidget::keyPressEvent(e);
}

} // namespace ui
