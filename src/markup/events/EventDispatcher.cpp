/*
 * Keeps listeners in priority order and runs those that match an event along the target's chain of
 * parents. dispatchEvent() fixes the path, then has deliver() run on one object at a time: from
 * the root down for capture listeners, on the target, and back up if the event bubbles. Removal
 * only marks an entry; compact() erases it once this object has no delivery under way.
 */
#include "EventDispatcher.h"

#include <algorithm>

namespace markup {

EventDispatcher::ListenerId EventDispatcher::addEventListener(const QString &type, Listener listener,
                                                              bool capture, int priority,
                                                              const QObject *context)
{
    const ListenerId id = m_nextId++;
    // Whether a context was given is stored apart from the pointer, because a QPointer is null
    // both when none was given and after its object is destroyed.
    auto entry = std::make_shared<Entry>(
        Entry{id, type, capture, priority, context != nullptr, context, std::move(listener)});
    // Higher priority first; equal priorities keep subscription order.
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [priority](const auto &e) { return e->priority < priority; });
    // With priorities 5, 0, 0 in the list, a new 3 lands after the 5 and a new 0 goes to the end.
    m_entries.insert(at, std::move(entry));
    return id;
}

void EventDispatcher::removeEventListener(const QString &type, ListenerId id, bool capture)
{
    for (auto &e : m_entries) {
        if (e->id == id && e->type == type && e->capture == capture)
            e->removed = true;
    }
    compact();
}

bool EventDispatcher::hasEventListener(const QString &type) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto &e) { return e->type == type && e->live(); });
}

bool EventDispatcher::willTrigger(const QString &type) const
{
    // Capture listeners count too, and so do ancestors that an event which does not bubble would
    // reach only while capturing.
    for (const EventDispatcher *d = this; d; d = d->eventParent()) {
        if (d->hasEventListener(type))
            return true;
    }
    return false;
}

int EventDispatcher::listenerCount() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return e->live(); }));
}

bool EventDispatcher::dispatchEvent(MarkupEvent &event)
{
    if (event.m_target) {
        // Dispatched before: send a copy, so the first dispatch's record stays.
        const auto copy = event.clone();
        // The recursion ends only if clone() returns an event without a target.
        return dispatchEvent(*copy);
    }
    event.m_target = this;
    std::vector<EventDispatcher *> ancestors;
    // Path and pins are collected before any listener runs, so a listener that moves or releases
    // an object neither alters this dispatch's path nor, where pin() returns an owner, destroys an
    // object still to be visited.
    std::vector<std::shared_ptr<void>> pinned{pin()};
    for (EventDispatcher *p = eventParent(); p; p = p->eventParent()) {
        ancestors.push_back(p);
        pinned.push_back(p->pin());
    }

    event.m_phase = MarkupEvent::Phase::Capturing;
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && !event.m_stopped; ++it) {
        event.m_currentTarget = *it;
        (*it)->deliver(event, true);
    }
    if (!event.m_stopped) {
        event.m_phase = MarkupEvent::Phase::AtTarget;
        event.m_currentTarget = this;
        // The target runs only its non-capture listeners; those added with capture run when the
        // object is an ancestor of the target.
        deliver(event, false);
    }
    if (event.bubbles()) {
        event.m_phase = MarkupEvent::Phase::Bubbling;
        for (auto it = ancestors.begin(); it != ancestors.end() && !event.m_stopped; ++it) {
            event.m_currentTarget = *it;
            (*it)->deliver(event, false);
        }
    }
    event.m_currentTarget = nullptr;
    event.m_phase = MarkupEvent::Phase::None;
    return !event.m_prevented;
}

void EventDispatcher::deliver(MarkupEvent &event, bool capturePhase)
{
    // A snapshot, so listeners added meanwhile wait for the next event; the
    // shared entries let a removal during delivery take effect at once.
    std::vector<std::shared_ptr<Entry>> run;
    for (const auto &e : m_entries) {
        if (e->type == event.type() && e->capture == capturePhase && e->live())
            run.push_back(e);
    }
    if (run.empty())
        return;
    ++m_delivering;
    for (const auto &e : run) {
        // m_stoppedNow ends the run between two listeners of one object, while m_stopped is
        // checked only between objects.
        if (event.m_stoppedNow)
            break;
        if (e->live())
            e->listener(event);
    }
    // A count rather than a flag, because a listener may dispatch on this object again: the inner
    // delivery brings it from 2 to 1 and compact() does nothing, and the outer one reaches 0 and
    // erases.
    --m_delivering;
    compact();
}

void EventDispatcher::compact()
{
    if (m_delivering)
        return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return !e->live(); }),
                    m_entries.end());
}

} // namespace markup
