/*
 * Advances a step counter from a repeating clock timer while the widget is shown, and paints a
 * ring of spokes that fade with their distance behind the current step. Hiding stops the timer but
 * keeps the step, so the next show goes on from there.
 */
#include "BusyIndicator.h"

#include <QPainter>

namespace ui {

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyIndicator::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A repeated show event must not restart a running timer.
    if (!m_timer.isActive()) {
        m_timer = clk::Clock::instance().repeating(kStepMs, [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        }, this);
    }
}

void BusyIndicator::hideEvent(QHideEvent *e)
{
    m_timer.stop();
    QWidget::hideEvent(e);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QColor c = palette().color(QPalette::WindowText);
    QPen pen(c, side / 12, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // How many steps ago spoke i was the brightest; adding kSpokes keeps the remainder from
        // going negative. At step 2, spoke 11 has age (2 - 11 + 12) % 12 = 3 and opacity 1 - 0.75
        // * 3 / 12 = 0.81.
        const int age = (m_step - i + kSpokes) % kSpokes;
        c.setAlphaF(1.0 - 0.75 * age / kSpokes);
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        p.restore();
    }
}

} // namespace ui
