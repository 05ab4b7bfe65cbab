/*
 * Keeps a flat list of listeners and calls the matching ones in order of their ids. Contexts are
 * held weakly: dispatch skips entries whose context is gone, and adding or removing a listener
 * sweeps them out.
 */
#include "session/EventDispatcher.h"

#include <algorithm>

namespace session {

void EventDispatcher::addEventListener(const QString &type, const QObject *context, Listener listener)
{
    if (!context || !listener)
        return;
    prune();
    m_entries.append({m_nextId++, type, context, std::move(listener)});
}

void EventDispatcher::removeEventListener(const QString &type, const QObject *context)
{
    m_entries.removeIf([&](const Entry &e) { return e.type == type && e.context == context; });
    prune();
}

void EventDispatcher::removeListenersOf(const QObject *context)
{
    m_entries.removeIf([&](const Entry &e) { return e.context == context; });
    prune();
}

bool EventDispatcher::hasEventListener(const QString &type) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry &e) { return e.type == type && !e.context.isNull(); });
}

void EventDispatcher::dispatchEvent(const SessionEvent &event)
{
    QList<quint64> due;
    for (const Entry &e : std::as_const(m_entries))
        if (e.type == event.type() && !e.context.isNull())
            due.append(e.id);
    // A listener may delete this dispatcher, after which no member can be touched.
    QPointer<EventDispatcher> self(this);
    for (quint64 id : due) {
        // Looked up again by id, because an earlier listener may have changed the list and so
        // invalidated any iterator or index.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &e) { return e.id == id; });
        if (it == m_entries.end() || it->context.isNull())
            continue;
        Listener listener = it->listener; // the entry may go while it runs
        listener(event);
        if (!self)
            return; // a listener dropped the dispatcher
    }
}

void EventDispatcher::prune()
{
    m_entries.removeIf([](const Entry &e) { return e.context.isNull(); });
}

} // namespace session
