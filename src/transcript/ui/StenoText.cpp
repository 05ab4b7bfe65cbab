#include "StenoText.h"

#include "StenoLineItem.h"
#include "StenoLineModel.h"
#include "clock/Clock.h"
#include "transcript/MobileLineObject.h"
#include "ui/ScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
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

StenoText::StenoText(QWidget *parent) : StenoText(new StenoLineItem, parent) {}

QAbstractItemModel *StenoText::itemModel() const
{
    return m_rows;
}

StenoText::StenoText(StenoLineItem *renderer, QWidget *parent)
    : QAbstractScrollArea(parent), m_rows(new StenoLineModel(this)), m_item(renderer)
{
    m_item->setParent(this);
    setVerticalScrollBar(new ui::ScrollBar(Qt::Vertical));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars' policies are fixed, so a change of range has no bar to
    // show or hide; the scroll area would otherwise lay its bars out again
    // after every row added (a queued call per range change).
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        disconnect(bar, SIGNAL(rangeChanged(int, int)), this, SLOT(_q_showOrHideScrollBars()));
    }
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    // The list paints every pixel of its viewport (rows and the white below
    // them), so a scroll moves what is on screen and paints only what comes
    // into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int) { rowsMoved(first); });
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int) { rowsMoved(first); });
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        forgetChanges();
        updateScroll();
        viewport()->update();
    });
    connect(m_rows, &QAbstractItemModel::dataChanged, this, &StenoText::rowsChanged);
    // A 1-pixel frame, drawn by event() (see there).
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    resize(400, 300);
    QFont f = font();
    f.setPixelSize(m_fontSize);
    setFont(f);
    measureRowHeight();
    updateScroll();
}

void StenoText::measureRowHeight()
{
    // A one-line row's height follows the font alone.
    QStyleOptionViewItem option;
    option.font = font();
    m_rowHeight = qMax(1, m_item->sizeHint(option, QModelIndex()).height());
}

void StenoText::updateScroll()
{
    measureRows();
    const qint64 content = rowTop(m_rows->length());
    const int page = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(std::clamp<qint64>(content - page, 0, INT_MAX)));
    bar->setPageStep(page);
    bar->setSingleStep(m_rowHeight);
}

void StenoText::rowsChanged(const QModelIndex &top, const QModelIndex &bottom)
{
    m_changedTop = qMin(m_changedTop, top.row());
    m_changedBottom = qMax(m_changedBottom, bottom.row());
    catchUpSoon();
}

void StenoText::rowsMoved(int first)
{
    // Rows from an insert or a removal move; those above stay as they are.
    m_movedFrom = qMin(m_movedFrom, first);
    catchUpSoon();
}

void StenoText::catchUpSoon()
{
    if (m_catchUp.isActive()) {
        return;
    }
    clk::Clock &clock = clk::Clock::instance();
    const qint64 wait = std::clamp<qint64>(m_caughtUpAt + kCatchUpMs - clock.nowMs(), 0, kCatchUpMs);
    m_catchUp = clock.singleShot(int(wait), [this] { catchUp(); }, this);
}

void StenoText::forgetChanges()
{
    m_catchUp.stop();
    m_movedFrom = INT_MAX;
    m_changedTop = INT_MAX;
    m_changedBottom = -1;
}

void StenoText::catchUp()
{
    const int movedFrom = m_movedFrom;
    const int top = m_changedTop;
    // Rows changed in place that an insert or removal does not repaint.
    const int bottom = qMin(m_changedBottom, qMin(m_rows->length(), movedFrom) - 1);
    if (movedFrom == INT_MAX && m_changedTop > m_changedBottom) {
        return;
    }
    forgetChanges();
    m_caughtUpAt = clk::Clock::instance().nowMs();
    const auto changed = [&] {
        return top > bottom ? QRect()
                            : visualRect(m_rows->index(top)).united(visualRect(m_rows->index(bottom))).intersected(viewport()->rect());
    };
    // What is painted anew is known before the scroll range follows, so
    // that a list following its end does not move those rows.
    if (!changed().isEmpty()) {
        notePending(top, bottom);
    }
    if (movedFrom != INT_MAX) {
        notePending(movedFrom, INT_MAX);
    }
    updateScroll();
    if (const QRect r = changed(); !r.isEmpty()) {
        viewport()->update(r);
    }
    if (movedFrom != INT_MAX) {
        repaintFrom(movedFrom);
    }
}

void StenoText::notePending(int first, int last)
{
    if (m_pendingFirst > m_pendingLast) {
        if (m_pendingRun) {
            m_pendingFirst = first;
            m_pendingLast = last;
        }
        return;
    }
    if (last < m_pendingFirst - 1 || (m_pendingLast < INT_MAX && first > m_pendingLast + 1)) {
        // Two runs apart: no longer one run to leave out of a scroll.
        m_pendingFirst = 1;
        m_pendingLast = 0;
        m_pendingRun = false;
        return;
    }
    m_pendingFirst = qMin(m_pendingFirst, first);
    m_pendingLast = qMax(m_pendingLast, last);
}

void StenoText::repaintFrom(int row)
{
    const qint64 top = rowTop(row) - verticalScrollBar()->value();
    const QRect below = viewport()->rect().intersected(
        QRect(0, int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)), viewport()->width(), viewport()->height()));
    if (!below.isEmpty()) {
        viewport()->update(below);
    }
}

void StenoText::scrollContentsBy(int dx, int dy)
{
    // The rows keep their pixels: what is on screen moves, and only the
    // rows that come into view are painted.
    QWidget *port = viewport();
    const int height = port->height();
    if (dx == 0 && dy < 0 && -dy < height && m_pendingRun && m_pendingFirst <= m_pendingLast
        && m_pendingLast >= m_rows->length() - 1) {
        // The rows from m_pendingFirst to the end are painted anew (a line
        // added at the end of a list that follows it): only what is above
        // them moves, and everything from their top down is painted.
        const qint64 top = rowTop(m_pendingFirst) - verticalScrollBar()->value();
        if (top <= 0) {
            port->update();
            return;
        }
        if (top < height) {
            const int kept = int(top);
            port->scroll(0, dy, QRect(0, 0, port->width(), kept - dy));
            port->update(QRect(0, kept, port->width(), height - kept));
            return;
        }
    }
    port->scroll(dx, dy);
}

qint64 StenoText::rowTop(int row) const
{
    return qint64(row) * m_rowHeight;
}

int StenoText::rowHeightAt(int) const
{
    return m_rowHeight;
}

qint64 StenoText::rowAtOffset(qint64 y) const
{
    return y / m_rowHeight;
}

QModelIndex StenoText::indexAt(const QPoint &p) const
{
    if (p.y() < 0 || p.x() < 0 || p.x() >= viewport()->width()) {
        return {};
    }
    const qint64 i = rowAtOffset(qint64(p.y()) + verticalScrollBar()->value());
    return i < m_rows->length() ? m_rows->index(int(i)) : QModelIndex();
}

QRect StenoText::visualRect(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return {};
    }
    const qint64 y = rowTop(index.row()) - verticalScrollBar()->value();
    return QRect(0, int(std::clamp<qint64>(y, INT_MIN / 2, INT_MAX / 2)), viewport()->width(), rowHeightAt(index.row()));
}

void StenoText::scrollTo(const QModelIndex &index, Hint hint)
{
    if (!index.isValid()) {
        return;
    }
    catchUp();
    QScrollBar *bar = verticalScrollBar();
    const qint64 top = rowTop(index.row());
    const int height = rowHeightAt(index.row());
    const int page = viewport()->height();
    if (hint == Hint::AtBottom || top + height > bar->value() + page) {
        bar->setValue(int(std::clamp<qint64>(top + height - page, 0, INT_MAX)));
    } else if (top < bar->value()) {
        bar->setValue(int(top));
    }
}

void StenoText::paintEvent(QPaintEvent *e)
{
    m_pendingFirst = 1;
    m_pendingLast = 0;
    m_pendingRun = true;
    QPainter p(viewport());
    const int value = verticalScrollBar()->value();
    const QRect area = e->rect();
    const int first = int(qMax<qint64>(0, rowAtOffset(qint64(value) + area.top())));
    const int last = int(qMin<qint64>(m_rows->length() - 1, rowAtOffset(qint64(value) + area.bottom())));
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.font = font();
    for (int i = first; i <= last; ++i) {
        option.rect = QRect(0, int(rowTop(i) - value), viewport()->width(), rowHeightAt(i));
        m_item->paint(&p, option, m_rows->index(i));
    }
    const qint64 end = rowTop(m_rows->length()) - value;
    if (end <= area.bottom()) {
        p.fillRect(QRect(area.left(), int(qMax<qint64>(area.top(), end)), area.width(), area.height()).intersected(area),
                   viewport()->palette().color(QPalette::Base));
    }
}

bool StenoText::event(QEvent *e)
{
    if (e->type() == QEvent::Paint) {
        // The list's own paint (its viewport's is paintEvent): a white ground
        // inside a 1-pixel #666666 line. Drawn here rather than by a style
        // sheet, whose style would then stand between the scroll bar and its
        // own style in every step the bar takes.
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgb(kGround));
        p.setPen(QColor::fromRgb(kFrame));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void StenoText::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        forgetChanges();
        measureRowHeight();
        updateScroll();
        viewport()->update();
    }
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
    catchUp();
    QAbstractScrollArea::resizeEvent(e);
    applyAuto();
    updateScroll();
}

void StenoText::scrollToBottom()
{
    if (m_rows->isEmpty()) {
        return;
    }
    catchUp();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    clk::Clock::instance().defer(
        [this] {
            if (!m_rows->isEmpty()) {
                scrollTo(m_rows->index(m_rows->length() - 1), Hint::AtBottom);
            }
        },
        this);
}

void StenoText::setFollowsEnd(bool on)
{
    if (auto *bar = qobject_cast<ui::ScrollBar *>(verticalScrollBar())) {
        bar->setFollowsEnd(on);
    }
}

void StenoText::scrollToRatio(double ratio)
{
    catchUp();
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
    QAbstractScrollArea::wheelEvent(e);
}
