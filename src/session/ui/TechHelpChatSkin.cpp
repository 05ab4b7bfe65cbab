/*
 * Builds the popup's nested widgets once, then turns state names into chrome visibility and a
 * timed opacity fade. stateFor maps two flags to a name, setCurrentState stores it and starts the
 * fade, and fadeStep carries it out on repeated clock ticks. The state name, the fade's end points
 * and its start time are shared between these calls.
 */
#include "TechHelpChatSkin.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace brevaxis::overlays {

TechHelpChatSkin::TechHelpChatSkin(QWidget *host) : QObject(host), m_host(host)
{
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins(0, 0, 0, 0);
    m_background = new QFrame(host);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setStyleSheet(QStringLiteral("#background { background: #ffffff; border: 2px solid #2f6fb0; border-radius: 8px; }"));
    outer->addWidget(m_background);
    auto *col = new QVBoxLayout(m_background);
    col->setContentsMargins(16, 10, 16, 14);
    col->setSpacing(8);
    m_chrome = new QWidget(m_background);
    m_chrome->setObjectName(QStringLiteral("chrome"));
    m_content = new QWidget(m_background);
    m_content->setObjectName(QStringLiteral("contentGroup"));
    col->addWidget(m_chrome);
    col->addWidget(m_content, 1);
    m_fade = new QGraphicsOpacityEffect(host);
    m_fade->setOpacity(1.0);
    m_fade->setEnabled(false); // no effect while fully opaque
    host->setGraphicsEffect(m_fade);
}

QString TechHelpChatSkin::stateFor(bool enabled, bool open)
{
    if (!enabled)
        return open ? QStringLiteral("disabled") : QStringLiteral("disabledAndClosed");
    return open ? QStringLiteral("normal") : QStringLiteral("closed");
}

bool TechHelpChatSkin::inStateGroup(const QString &group) const
{
    return group == u"closedGroup" && (m_state == u"closed" || m_state == u"disabledAndClosed");
}

// Only "disabled" is dimmed; "disabledAndClosed" keeps full opacity and differs by its hidden
// chrome.
double TechHelpChatSkin::opacityOf(const QString &state)
{
    return state == u"disabled" ? 0.5 : 1.0;
}

double TechHelpChatSkin::opacity() const
{
    return m_fade->isEnabled() ? m_fade->opacity() : 1.0;
}

void TechHelpChatSkin::setCurrentState(const QString &state)
{
    if (state == m_state)
        return;
    m_state = state;
    // inStateGroup reads m_state, so the new state must be stored first. The chrome switches at
    // once and does not take part in the fade.
    m_chrome->setVisible(!inStateGroup(QStringLiteral("closedGroup")));
    // Starting from the opacity on screen keeps a change in mid-fade from jumping.
    m_from = opacity();
    m_to = opacityOf(state);
    m_fadeStart = clk::Clock::instance().nowMs();
    m_fadeTimer = clk::Clock::instance().repeating(kFadeStepMs, [this] { fadeStep(); }, this);
}

void TechHelpChatSkin::fadeStep()
{
    // Progress follows elapsed time, not the number of ticks: 75 ms into a fade from 1.0 to 0.5, t
    // is 0.5 and the opacity 0.75. A late tick is clamped to the end value.
    const double t = qBound(0.0, double(clk::Clock::instance().nowMs() - m_fadeStart) / kFadeMs, 1.0);
    const double v = m_from + (m_to - m_from) * t;
    m_fade->setOpacity(v);
    m_fade->setEnabled(v < 1.0);
    if (t >= 1.0)
        m_fadeTimer.stop();
}

} // namespace brevaxis::overlays
