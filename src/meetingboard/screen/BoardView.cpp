/*
 * Feeds mouse and key input from a QGraphicsView to a WhiteboardManager, with points mapped from
 * the view to the scene. Mouse events go to the base class instead while scrolling is on or the
 * board is gone. In the other direction, the board's stage manager sets the view's scale through a
 * callback, and its draw mode sets the scroll bars. The board pointer is a QPointer, null after
 * detach or once the board is destroyed, so the handlers test it before use.
 */
#include "BoardView.h"

#include "meetingboard/StageManager.h"
#include "meetingboard/WhiteboardManager.h"

#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QTextCursor>
#include <QMouseEvent>

namespace meetingboard {

BoardView::BoardView(WhiteboardManager *board, QWidget *parent) : QGraphicsView(&board->scene(), parent), m_board(board)
{
    setObjectName(QStringLiteral("scr_Main"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(Qt::white);
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // The scale mode shows the drawing layer scaled down to fit.
    board->stageManager().scaleChanged = [this](double s) { setTransform(QTransform::fromScale(s, s)); };
    connect(board, &WhiteboardManager::drawModeChanged, this, [this](const QString &mode) {
        const bool scrolls = mode == WhiteboardManager::DRAW_MODE_SCROLLING;
        setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // A factor set earlier through scaleChanged, say 0.5, would otherwise stay on the view
        // after scale mode ends.
        if (mode != WhiteboardManager::DRAW_MODE_SCALE)
            setTransform(QTransform());
    });
}

BoardView::~BoardView()
{
    if (m_board)
        m_board->stageManager().scaleChanged = nullptr;
}

void BoardView::setScrolling(bool on)
{
    m_scrolling = on;
    // QGraphicsView does the panning itself, which is why the mouse handlers pass their events to
    // the base class while m_scrolling is set.
    setDragMode(on ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
}

void BoardView::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (m_scrolling || !m_board || e->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(e);
        return;
    }
    // mapToScene undoes scale and scrolling: at a scale of 0.5 with no scroll offset, (100, 50) in
    // the view is (200, 100) on the board.
    m_board->pointerPress(mapToScene(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void BoardView::mouseMoveEvent(QMouseEvent *e)
{
    if (m_scrolling || !m_board) {
        QGraphicsView::mouseMoveEvent(e);
        return;
    }
    m_board->setShiftHeld(e->modifiers() & Qt::ShiftModifier);
    m_board->pointerMove(mapToScene(e->position().toPoint()));
}

void BoardView::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_scrolling || !m_board || e->button() != Qt::LeftButton) {
        QGraphicsView::mouseReleaseEvent(e);
        return;
    }
    m_board->pointerRelease(mapToScene(e->position().toPoint()));
}

void BoardView::keyPressEvent(QKeyEvent *e)
{
    if (!m_board) {
        QGraphicsView::keyPressEvent(e);
        return;
    }
    // A text shape being edited takes the typing; Delete reaches it only for
    // a selected range, the arrows never (they move the selection).
    const int key = e->key();
    // The cast gives null when nothing or another kind of item has the focus; the key then goes to
    // the board.
    auto *field = dynamic_cast<QGraphicsTextItem *>(scene() ? scene()->focusItem() : nullptr);
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (field && !arrow && (key != Qt::Key_Delete || field->textCursor().hasSelection())) {
        QGraphicsView::keyPressEvent(e);
        return;
    }
    m_board->keyPress(key, e->modifiers() & Qt::ShiftModifier);
}

void BoardView::keyReleaseEvent(QKeyEvent *e)
{
    if (m_board) {
        m_board->keyRelease(e->key());
        // modifiers() on a key event tells the state just after it, so letting go of Shift itself
        // already reads as not held.
        m_board->setShiftHeld(e->modifiers() & Qt::ShiftModifier);
    }
    QGraphicsView::keyReleaseEvent(e);
}

void BoardView::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    if (!m_board)
        return;
    // The viewport's size leaves out the frame and the scroll bars. It is stored before onResize
    // is called, so that call finds the new size in place.
    m_board->stageManager().setVisibleSize(viewport()->width(), viewport()->height());
    m_board->stageManager().onResize();
}

} // namespace meetingboard
