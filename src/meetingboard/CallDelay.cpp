/*
 * Holds one pending function and runs it from the frame tick or directly from call(), keeping a
 * ticker subscription only while it waits.
 */
#include "CallDelay.h"

#include "clock/FrameTicker.h"

namespace meetingboard {

CallDelay::~CallDelay()
{
    stopWaiting();
}

void CallDelay::call(std::function<void()> fn)
{
    m_pending = std::move(fn);
    stopWaiting();
    // Runs made by onFrame() do not reset this count, so a third call runs at once even if the
    // second already ran.
    if (++m_calls >= kFrames) {
        m_calls = 0;
        run();
        return;
    }
    m_frames = 0;
    m_subscription = clk::FrameTicker::instance().add([this] { onFrame(); });
}

void CallDelay::cancel()
{
    stopWaiting();
    m_pending = nullptr;
}

void CallDelay::stopWaiting()
{
    if (m_subscription) {
        clk::FrameTicker::instance().remove(m_subscription);
        m_subscription = 0;
    }
}

void CallDelay::onFrame()
{
    if (++m_frames >= kFrames && m_pending) {
        stopWaiting();
        run();
    }
}

void CallDelay::run()
{
    if (!m_pending)
        return;
    std::function<void()> fn = std::move(m_pending);
    // A moved-from std::function has an unspecified state; clearing it keeps isPending() right.
    m_pending = nullptr;
    fn(); // may destroy this delay's owner: nothing touches `this` after it
}

} // namespace meetingboard
