#include "StenoText.h"

#include "StenoLineItem.h"
#include "StenoLineModel.h"
#include "clock/Clock.h"
#include "transcript/MobileLineObject.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

namespace {
bool &allowSaveRef()
{
    static bool v = true;
    return v;
}
constexpr int kDragDistance = 12;
} // namespace

StenoText::StenoText(QWidget *parent) : QListView(parent), m_rows(new StenoLineModel(this))
{
    setModel(m_rows);
    setItemDelegate(new StenoLineItem(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("StenoText { border: 1px solid #666666; background: #FFFFFF; }"));
    resize(400, 300);
    QFont f = font();
    f.setPixelSize(m_fontSize);
    setFont(f);
}

bool StenoText::allowSave()
{
    return allowSaveRef();
}

void StenoText::setAllowSave(bool on)
{
    allowSaveRef() = on;
}

int StenoText::autoFontSize(int width)
{
    // Characters per width for the stamps shown: stamps leave less room.
    const bool stamps = !MobileLineObject::mode().isEmpty();
    const double k = stamps ? 34.0 / 1580.0 : 38.0 / 1553.0;
    return int(std::floor(k * double(width - 5)));
}

void StenoText::setAutoSize(bool on)
{
    if (m_autoSize == on) {
        return;
    }
    m_autoSize = on;
    emit autoSizeChanged(on);
    if (on) {
        applyAuto();
    }
}

void StenoText::setFontSize(int size)
{
    if (size == m_fontSize) {
        return;
    }
    if (size == 0) {
        if (m_autoSize) {
            applyAuto();
        } else {
            setAutoSize(true);
        }
        return;
    }
    if (m_autoSize) {
        m_autoSize = false;
        emit autoSizeChanged(false);
    }
    applyFont(size, size);
}

void StenoText::applyAuto()
{
    if (!m_autoSize) {
        return;
    }
    const int w = width();
    applyFont(qMax(1, autoFontSize(w)), w);
}

void StenoText::applyFont(int size, int data)
{
    m_fontSize = size;
    QFont f = font();
    if (f.pixelSize() != size) {
        f.setPixelSize(size);
        setFont(f);
    }
    emit resizeSteno(data);
}

void StenoText::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    applyAuto();
}

void StenoText::scrollToBottom()
{
    if (m_rows->isEmpty()) {
        return;
    }
    QListView::scrollToBottom();
    clk::Clock::instance().defer(
        [this] {
            if (!m_rows->isEmpty()) {
                scrollTo(m_rows->index(m_rows->length() - 1), QAbstractItemView::PositionAtBottom);
            }
        },
        this);
}

void StenoText::scrollToRatio(double ratio)
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(int((bar->maximum() + bar->pageStep()) * ratio));
}

void StenoText::ensureIndexIsVisible(int row)
{
    if (row >= 0 && row < m_rows->length()) {
        scrollTo(m_rows->index(row));
    }
}

void StenoText::mousePressEvent(QMouseEvent *e)
{
    m_pressAt = e->position().toPoint();
    m_pressed = true;
    m_dragged = false;
    e->accept();
}

void StenoText::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed) {
        return;
    }
    const QPoint d = e->position().toPoint() - m_pressAt;
    if (!m_dragged && d.manhattanLength() >= kDragDistance) {
        m_dragged = true;
        emit swiped();
    }
    if (m_dragged) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        m_pressAt = e->position().toPoint();
    }
}

void StenoText::mouseReleaseEvent(QMouseEvent *e)
{
    const bool tap = m_pressed && !m_dragged;
    m_pressed = false;
    if (!tap || !m_allowMarkup) {
        return;
    }
    const int i = indexAt(e->position().toPoint()).row();
    if (i < 0) {
        return;
    }
    bool marked = false;
    m_rows->update(i, [&marked](MobileLineObject &r) {
        r.setMarked(!r.marked());
        marked = r.marked();
    });
    emit rowTapped(i, marked);
}

void StenoText::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A second tap is a tap of its own.
    mousePressEvent(e);
}

void StenoText::wheelEvent(QWheelEvent *e)
{
    emit swiped();
    QListView::wheelEvent(e);
}
