/*
 * Delivers each event synchronously to the listeners registered for its type, in the order they
 * were added. Removal only flags an entry; a later dispatch erases flagged entries and those whose
 * context died.
 */
#include "BoardEventDispatcher.h"

#include "ShapeChangeEvent.h"
#include "ShapeRef.h"

namespace meetingboard {

// Reads the property when asked, so a listener gets the shape's value at that moment; a null shape
// gives a default Value.
Value ShapeChangeEvent::value() const
{
    return shape ? shape->propertyBag().getProperty(property) : Value();
}

void BoardEventDispatcher::addEventListener(const QString &type, const QObject *context, Listener listener)
{
    m_entries.append({m_nextId++, type, context, std::move(listener)});
}

void BoardEventDispatcher::removeEventListener(const QString &type, const QObject *context)
{
    for (Entry &e : m_entries) {
        if (e.type == type && e.context == context)
            e.removed = true;
    }
}

bool BoardEventDispatcher::hasEventListener(const QString &type) const
{
    for (const Entry &e : m_entries) {
        if (e.type == type && !e.removed && e.context)
            return true;
    }
    return false;
}

void BoardEventDispatcher::dispatchEvent(const BoardEvent &e)
{
    m_entries.removeIf([](const Entry &x) { return x.removed || !x.context; });
    const quint64 last = m_nextId;
    // Ids survive changes to the list: a listener may add entries or start a nested dispatch that
    // erases some.
    QList<quint64> ids;
    for (const Entry &x : m_entries) {
        if (x.type == e.type() && x.id < last)
            ids << x.id;
    }
    for (quint64 id : ids) {
        for (const Entry &x : m_entries) {
            if (x.id != id)
                continue;
            if (!x.removed && x.context) {
                // The copy keeps the callable alive if the list is reallocated while it runs.
                Listener l = x.listener;
                l(e);
            }
            break;
        }
    }
}

} // namespace meetingboard
