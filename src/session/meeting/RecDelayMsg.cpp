/*
 * Paints a translucent rounded box with one line of text and counts that line down on the app's
 * clock. setDelay() only stores a number, so it comes before beginCntDwn(), which resets the count
 * and starts a repeating timer. Each tick rewrites the label, and the last one stops the timer.
 */
#include "RecDelayMsg.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace kv3::overlays {

RecDelayMsg::RecDelayMsg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RecDelayMsg"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 16, 24, 16);
    recDelay_lbl = new QLabel(this);
    recDelay_lbl->setObjectName(QStringLiteral("recDelay_lbl"));
    recDelay_lbl->setTextFormat(Qt::PlainText);
    QFont f = recDelay_lbl->font();
    f.setPixelSize(22);
    f.setBold(true);
    recDelay_lbl->setFont(f);
    // As wide as the longest count it shows, so that the box keeps its size.
    recDelay_lbl->setMinimumWidth(QFontMetrics(f).horizontalAdvance(text(88)));
    recDelay_lbl->setAlignment(Qt::AlignCenter);
    row->addWidget(recDelay_lbl);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(2, 3);
    setGraphicsEffect(shadow);
}

QString RecDelayMsg::text(double seconds)
{
    return QStringLiteral("Recording will begin in ") + QString::number(seconds, 'g', 15) + QStringLiteral(" seconds");
}

void RecDelayMsg::showSeconds(double seconds)
{
    recDelay_lbl->setText(text(seconds));
}

void RecDelayMsg::beginCntDwn()
{
    // Beginning again while a count runs restarts it: the old timer must stop first, or its ticks
    // would add to the new count.
    o_RecCntDwn.stop();
    m_fired = 0;
    showSeconds(n_Delay);
    // The timer fires `delay` times; a delay that is not whole rounds up,
    // so that the count still ends.
    m_firings = n_Delay > 0 && std::isfinite(n_Delay) ? int(std::ceil(qMin(n_Delay, 1e6))) : 0;
    // A zero, negative, infinite or NaN delay leaves its text standing and starts no timer, so
    // counting() stays false.
    if (m_firings == 0)
        return;
    o_RecCntDwn = clk::Clock::instance().repeating(kTickMs, [this] {
        ++m_fired;
        // A delay of 2.5 gives three firings, showing 2.5, then 1.5, 0.5 and 0; the floor keeps
        // the last from reading -0.5.
        showSeconds(qMax(0.0, n_Delay - m_fired));
        if (m_fired >= m_firings)
            o_RecCntDwn.stop();
    }, this);
}

void RecDelayMsg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xF0));
    p.drawRoundedRect(rect(), 6, 6);
}

} // namespace kv3::overlays
