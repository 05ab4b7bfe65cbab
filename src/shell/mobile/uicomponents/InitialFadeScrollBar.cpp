/*
 * Holds a scroll bar at full opacity, then fades it by timer and collapses it. The constructor
 * starts the hold timer, startFade lifts the hold and runs the frames, and the last frame goes
 * through the public setters, which the hold would have blocked.
 */
#include "InitialFadeScrollBar.h"

#include <QGraphicsOpacityEffect>

namespace mobile::uicomponents {

InitialFadeScrollBar::InitialFadeScrollBar(Qt::Orientation o, FadeSpec spec, QWidget *parent)
    : QScrollBar(o, parent), m_spec(spec), m_effect(new QGraphicsOpacityEffect(this))
{
    m_effect->setOpacity(1.0);
    setGraphicsEffect(m_effect);
    initialFadeTimer = clk::Clock::instance().singleShot(m_spec.holdMs, [this] { startFade(); }, this);
}

void InitialFadeScrollBar::startFade()
{
    initialFadeTimer.stop();
    // Must be cleared before the fade ends, or the closing setters would return early and the bar
    // would stay.
    keepScrollBars = false;
    m_fadeStart = clk::Clock::instance().nowMs();
    applyAlpha(1.0);
    m_fade = clk::Clock::instance().repeating(kFadeStepMs, [this] {
        // Progress comes from elapsed time, so late frames do not lengthen the fade. With toAlpha
        // 0.1 and fadeMs 800, 400 ms gives t = 0.5 and alpha 0.55.
        const double t = double(clk::Clock::instance().nowMs() - m_fadeStart) / m_spec.fadeMs;
        if (t < 1.0) {
            applyAlpha(1.0 + (m_spec.toAlpha - 1.0) * t);
            return;
        }
        applyAlpha(m_spec.toAlpha); // the animation's last frame
        m_fade.stop();
        // The end of the fade: hidden, out of the layout, scale 0 by 0.
        setAlpha(0.0);
        setVisible(false);
        setIncludeInLayout(false);
        setScaleX(0.0);
        setScaleY(0.0);
    }, this);
}

void InitialFadeScrollBar::applyAlpha(double a)
{
    m_alpha = a;
    m_effect->setOpacity(a);
}

void InitialFadeScrollBar::setAlpha(double alpha)
{
    if (keepScrollBars)
        return;
    applyAlpha(alpha);
}

void InitialFadeScrollBar::setVisible(bool visible)
{
    if (keepScrollBars && !visible)
        return; // held: cannot be hidden yet
    QScrollBar::setVisible(visible);
}

void InitialFadeScrollBar::setIncludeInLayout(bool include)
{
    if (keepScrollBars)
        return;
    m_includeInLayout = include;
    QSizePolicy p = sizePolicy();
    // A hidden bar keeps its place in a layout only while it is included.
    p.setRetainSizeWhenHidden(include);
    setSizePolicy(p);
}

void InitialFadeScrollBar::setScaleX(double s)
{
    if (keepScrollBars)
        return;
    m_scaleX = s;
    applyScale();
}

void InitialFadeScrollBar::setScaleY(double s)
{
    if (keepScrollBars)
        return;
    m_scaleY = s;
    applyScale();
}

// Only zero counts here: a factor of 0.5 leaves the size unrestricted, just as 1.0 does.
void InitialFadeScrollBar::applyScale()
{
    // A bar scaled to nothing takes no room.
    if (m_scaleX == 0.0 || m_scaleY == 0.0)
        setMaximumSize(0, 0);
    else
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace mobile::uicomponents
