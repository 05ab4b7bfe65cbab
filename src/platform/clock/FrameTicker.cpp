/*
 * Keeps a list of callbacks and runs them from one repeating clock timer, which add() starts and
 * prune() stops once the list is empty. remove() only blanks an entry, and blanks are erased
 * outside the loop in tick(), so the indexes it walks stay valid.
 */
#include "FrameTicker.h"

#include <algorithm>

namespace clk {

FrameTicker &FrameTicker::instance()
{
    static FrameTicker ticker;
    return ticker;
}

quint64 FrameTicker::add(Callback cb)
{
    const quint64 id = m_nextId++;
    m_entries.push_back({id, std::move(cb)});
    Clock &clock = Clock::instance();
    // A timer belongs to the clock that made it, so a newly installed clock needs a new one.
    if (!m_timer.isActive() || m_timerClock != &clock) {
        m_timerClock = &clock;
        m_timer = clock.repeating(kFrameMs, [this] { tick(); });
    }
    return id;
}

void FrameTicker::remove(quint64 id)
{
    for (Entry &e : m_entries) {
        if (e.id == id)
            e.cb = nullptr;
    }
    if (!m_ticking)
        prune();
}

void FrameTicker::prune()
{
    std::erase_if(m_entries, [](const Entry &e) { return !e.cb; });
    if (m_entries.empty())
        m_timer.stop();
}

int FrameTicker::subscriberCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return bool(e.cb); }));
}

void FrameTicker::tick()
{
    // Subscribers added during this tick wait for the next one.
    const quint64 last = m_nextId;
    m_ticking = true;
    // Goes by index because a callback may call add(), and growing the vector would invalidate
    // iterators.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id >= last || !m_entries[i].cb)
            continue;
        Callback cb = m_entries[i].cb; // a subscriber may remove itself while it runs
        cb();
    }
    m_ticking = false;
    prune(); // those removed during the tick
}

} // namespace clk
