#include "StageView.h"

#include "clock/Clock.h"
#include "display/Stage.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>

StageView::StageView(QWidget *parent) : QWidget(parent), m_stage(std::make_unique<markup::Stage>(QSize(1, 1)))
{
    setObjectName(QStringLiteral("stageView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    m_stage->startFrames(clk::Clock::instance());
    // The widget shows each frame that repainted something.
    m_repaint = clk::Clock::instance().repeating(16, [this] {
        if (m_stage->frameCount() != m_shownFrame && !m_stage->lastRepaint().isEmpty()) {
            m_shownFrame = m_stage->frameCount();
            update(m_stage->lastRepaint());
        }
    }, this);
}

StageView::~StageView() { m_stage->stopFrames(); }

void StageView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_stage->setSize(size().expandedTo(QSize(1, 1)));
    if (resized)
        resized();
}

void StageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawImage(0, 0, m_stage->picture());
}

void StageView::mousePressEvent(QMouseEvent *e)
{
    if (pressed)
        pressed();
    m_stage->pointerDown(e->position());
}

void StageView::mouseMoveEvent(QMouseEvent *e) { m_stage->pointerMove(e->position()); }

void StageView::mouseReleaseEvent(QMouseEvent *e)
{
    m_stage->pointerUp(e->position());
    if (released)
        released();
}

bool StageView::event(QEvent *e)
{
    if (e->type() == QEvent::Gesture) {
        auto *g = static_cast<QGestureEvent *>(e);
        if (auto *pinch = static_cast<QPinchGesture *>(g->gesture(Qt::PinchGesture))) {
            if (pinched && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged))
                pinched(pinch->scaleFactor(), pinch->scaleFactor());
            g->accept(pinch);
            return true;
        }
    }
    return QWidget::event(e);
}
