/*
 * Runs a markup stage inside a widget: frames start with the view and stop with it, the stage
 * takes the widget's size, and input goes to the base class and to whichever callbacks are set.
 */
#include "StageView.h"

#include "clock/Clock.h"
#include "display/Stage.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>

StageView::StageView(markup::Stage &stage, QWidget *parent) : markup::StageWidget(stage, parent)
{
    setObjectName(QStringLiteral("stageView"));
    grabGesture(Qt::PinchGesture);
    stage.startFrames(clk::Clock::instance());
}

StageView::~StageView() { stage().stopFrames(); }

void StageView::resizeEvent(QResizeEvent *e)
{
    markup::StageWidget::resizeEvent(e);
    // The stage never gets a side below 1, even when the widget is collapsed to nothing.
    stage().setSize(size().expandedTo(QSize(1, 1)));
    if (resized)
        resized();
}

void StageView::mousePressEvent(QMouseEvent *e)
{
    // The press callback runs before the markup layer handles the press, the release callback
    // after it, so both enclose the whole gesture.
    if (pressed && e->button() == Qt::LeftButton)
        pressed();
    markup::StageWidget::mousePressEvent(e);
}

void StageView::mouseReleaseEvent(QMouseEvent *e)
{
    markup::StageWidget::mouseReleaseEvent(e);
    if (released && e->button() == Qt::LeftButton)
        released();
}

bool StageView::event(QEvent *e)
{
    if (e->type() == QEvent::Gesture) {
        auto *g = static_cast<QGestureEvent *>(e);
        if (auto *pinch = static_cast<QPinchGesture *>(g->gesture(Qt::PinchGesture))) {
            // The factor is relative to the previous step, not to the start of the pinch, so a
            // receiver can multiply it onto its current scale.
            if (pinched && (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged))
                pinched(pinch->scaleFactor(), pinch->scaleFactor());
            g->accept(pinch);
            return true;
        }
    }
    return markup::StageWidget::event(e);
}
