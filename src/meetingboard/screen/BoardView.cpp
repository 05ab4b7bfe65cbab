#include "BoardView.h"

#include "meetingboard/StageManager.h"
#include "meetingboard/WhiteboardManager.h"

#include <QKeyEvent>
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
}

void BoardView::setScrolling(bool on)
{
    m_scrolling = on;
    setDragMode(on ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
}

void BoardView::mousePressEvent(QMouseEvent *e)
{
    setFocus(Qt::MouseFocusReason);
    if (m_scrolling || !m_board || e->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(e);
        return;
    }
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
    m_board->keyPress(e->key(), e->modifiers() & Qt::ShiftModifier);
}

void BoardView::keyReleaseEvent(QKeyEvent *e)
{
    if (m_board)
        m_board->setShiftHeld(e->modifiers() & Qt::ShiftModifier);
    QGraphicsView::keyReleaseEvent(e);
}

void BoardView::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    if (!m_board)
        return;
    m_board->stageManager().setVisibleSize(viewport()->width(), viewport()->height());
    m_board->stageManager().onResize();
}

} // namespace meetingboard
