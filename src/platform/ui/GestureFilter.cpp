/*
 * Turns raw touch, wheel and mouse events of one widget into pinch and swipe signals. A press
 * records a start point and the release compares against it; a second finger drops that swipe and
 * switches to tracking the distance between the two. Touch events are consumed, whereas mouse
 * events go on to the widget except for a release that completed a swipe.
 */
#include "GestureFilter.h"

#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>

namespace ui {

// The target is also the parent, so the filter is destroyed along with it.
GestureFilter::GestureFilter(QWidget *target) : QObject(target), m_target(target)
{
    target->setAttribute(Qt::WA_AcceptTouchEvents);
    target->installEventFilter(this);
}

void GestureFilter::startSwipe(QPointF at)
{
    m_tracking = true;
    m_start = at;
}

bool GestureFilter::endSwipe(QPointF at)
{
    if (!m_tracking)
        return false;
    m_tracking = false;
    const QPointF d = at - m_start;
    const double ax = std::abs(d.x()), ay = std::abs(d.y());
    // The longer axis must reach the distance, then be at least twice the other. A move of (70,
    // -30) is a swipe right; (70, 40) is none, since 70 is less than 80.
    if (std::max(ax, ay) < kSwipeDistance)
        return false;
    // Mostly along one axis: the other moved less than half as far.
    if (ax >= 2 * ay)
        emit swiped(d.x() < 0 ? Direction::Left : Direction::Right);
    else if (ay >= 2 * ax)
        emit swiped(d.y() < 0 ? Direction::Up : Direction::Down);
    else
        return false;
    return true;
}

bool GestureFilter::onTouch(QEvent *event)
{
    auto *te = static_cast<QTouchEvent *>(event);
    const auto &pts = te->points();
    if (event->type() == QEvent::TouchCancel) {
        m_tracking = false;
        // The finish signal is sent only if a pinch was under way, so a cancelled swipe ends
        // silently.
        if (std::exchange(m_pinching, false))
            emit pinchFinished();
        return true;
    }
    if (pts.size() >= 2) {
        m_tracking = false; // a second finger makes it a pinch
        const QPointF a = pts.at(0).position(), b = pts.at(1).position();
        const double span = QLineF(a, b).length();
        bool ending = event->type() == QEvent::TouchEnd;
        // A lifted finger is still in the list for this event, marked as released; that ends the
        // pinch. The finger left behind cannot swipe, because tracking starts only with a new
        // touch.
        for (const auto &p : pts)
            ending = ending || p.state() == QEventPoint::Released;
        if (ending) {
            m_pinching = false;
            m_lastSpan = 0;
            emit pinchFinished();
        } else {
            // The factor is relative to the previous event, not to the start: spans of 100, 110
            // and 121 give 1.1 twice, which a receiver multiplies. The first event of a pinch only
            // records its span.
            if (m_pinching && m_lastSpan > 0 && span > 0 && span != m_lastSpan)
                emit pinched(span / m_lastSpan, (a + b) / 2);
            m_pinching = true;
            m_lastSpan = span;
        }
        return true;
    }
    if (pts.size() == 1 && !m_pinching) {
        const QPointF at = pts.at(0).position();
        if (event->type() == QEvent::TouchBegin)
            startSwipe(at);
        else if (event->type() == QEvent::TouchEnd)
            endSwipe(at);
        return true;
    }
    // Ends a pinch whose last event no longer carries two points.
    if (event->type() == QEvent::TouchEnd && std::exchange(m_pinching, false)) {
        m_lastSpan = 0;
        emit pinchFinished();
    }
    return true;
}

bool GestureFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return onTouch(event);
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        if (!(we->modifiers() & Qt::ControlModifier))
            return false;
        // Wheel angles count 120 per notch: 240 gives a factor of 1.21, -120 about 0.91, and a
        // half notch of 60 about 1.05.
        const double notches = we->angleDelta().y() / 120.0;
        if (notches != 0) {
            emit pinched(std::pow(kWheelStep, notches), we->position());
            // Each wheel event is a complete pinch of its own.
            emit pinchFinished();
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Mouse events that were made from touch are skipped, as the touch itself was handled
        // already.
        if (me->button() == Qt::LeftButton && me->source() == Qt::MouseEventNotSynthesized)
            startSwipe(me->position());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && me->source() == Qt::MouseEventNotSynthesized)
            return endSwipe(me->position());
        return false;
    }
    default:
        return false;
    }
}

} // namespace ui
