/*
 * Gives every scheduled callback an id and an entry in the base class, while the subclass only
 * decides when that id is due. add() stores the entry and then calls arm(); when the time comes,
 * the subclass drops its own record of the id and calls fire(), which runs the callback and first
 * arms a repeating one again. A Timer handle holds just the clock and the id, with 0 for no timer.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QTimerEvent>
#include <limits>

namespace clk {

Timer &Timer::operator=(Timer &&o) noexcept
{
    if (this != &o) {
        stop();
        m_clock = o.m_clock;
        m_id = o.m_id;
        // Ownership has moved: without this the source's destructor would cancel the timer.
        o.m_id = 0;
    }
    return *this;
}

void Timer::stop()
{
    if (m_id && m_clock) {
        m_clock->cancel(m_id);
    }
    m_id = 0;
}

bool Timer::isActive() const
{
    return m_id && m_clock && m_clock->isScheduled(m_id);
}

quint64 Clock::add(int ms, Callback cb, const QObject *context, bool repeat)
{
    const quint64 id = m_nextId++;
    Entry e;
    e.cb = std::move(cb);
    e.context = context;
    e.hasContext = context != nullptr;
    e.interval = ms < 0 ? 0 : ms;
    e.repeat = repeat;
    m_entries.emplace(id, std::move(e));
    arm(id, ms < 0 ? 0 : ms);
    return id;
}

Timer Clock::singleShot(int ms, Callback cb, const QObject *context)
{
    return Timer(this, add(ms, std::move(cb), context, false));
}

Timer Clock::repeating(int ms, Callback cb, const QObject *context)
{
    // A zero interval would spin the loop; one millisecond is the floor.
    return Timer(this, add(ms < 1 ? 1 : ms, std::move(cb), context, true));
}

void Clock::defer(Callback cb, const QObject *context)
{
    add(0, std::move(cb), context, false);
}

void Clock::cancel(quint64 id)
{
    if (m_entries.erase(id)) {
        disarm(id);
    }
}

void Clock::fire(quint64 id)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return;
    }
    // A destroyed context nulls the QPointer; hasContext tells that from a timer given no context.
    if (it->second.hasContext && !it->second.context) {
        m_entries.erase(it);
        return;
    }
    // Run from a copy, since the callback may stop its own timer and so destroy the entry.
    Callback cb = it->second.cb;
    if (it->second.repeat) {
        arm(id, it->second.interval);
    } else {
        m_entries.erase(it);
    }
    cb();
}

namespace {
Clock *g_installed = nullptr;
}

Clock &Clock::instance()
{
    if (g_installed) {
        return *g_installed;
    }
    static QtClock *qtClock = new QtClock();
    return *qtClock;
}

void Clock::install(Clock *clock)
{
    g_installed = clock;
}

QtClock::QtClock(QObject *parent) : Clock(parent)
{
    QElapsedTimer t;
    t.start();
    m_start = t.msecsSinceReference();
}

qint64 QtClock::nowMs() const
{
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference() - m_start;
}

void QtClock::arm(quint64 id, int ms)
{
    disarm(id);
    const int qtId = startTimer(ms, Qt::PreciseTimer);
    if (qtId == 0) {
        return;
    }
    m_byQtId[qtId] = id;
    m_byId[id] = qtId;
}

void QtClock::disarm(quint64 id)
{
    auto it = m_byId.find(id);
    if (it == m_byId.end()) {
        return;
    }
    killTimer(it->second);
    m_byQtId.erase(it->second);
    m_byId.erase(it);
}

void QtClock::timerEvent(QTimerEvent *e)
{
    auto it = m_byQtId.find(e->timerId());
    if (it == m_byQtId.end()) {
        killTimer(e->timerId());
        return;
    }
    const quint64 id = it->second;
    // A Qt timer repeats until killed, so even a single shot must be disarmed here.
    disarm(id); // fire() re-arms repeating timers
    fire(id);
}

VirtualClock::VirtualClock(QObject *parent) : Clock(parent) {}

void VirtualClock::arm(quint64 id, int ms)
{
    m_due[id] = {m_now + ms, m_seq++};
}

void VirtualClock::disarm(quint64 id)
{
    m_due.erase(id);
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_now + (ms < 0 ? 0 : ms);
    for (;;) {
        quint64 bestId = 0;
        std::pair<qint64, quint64> best{std::numeric_limits<qint64>::max(), 0};
        for (const auto &[id, due] : m_due) {
            if (due < best) {
                best = due;
                bestId = id;
            }
        }
        if (!bestId || best.first > target) {
            break;
        }
        // Time steps to each due moment before firing, so timers armed by fire() count from there:
        // a 30 ms repeating timer started at 0 fires at 30, 60 and 90 during advance(100).
        m_now = best.first;
        m_due.erase(bestId);
        fire(bestId);
    }
    m_now = target;
}

} // namespace clk
