#pragma once
// Typed event dispatch on one object: listeners subscribe by event type and are
// called synchronously, in subscription order, when the object dispatches an
// event of that type. A listener given with a context object unsubscribes by
// itself when the context is destroyed; removing by context drops every
// subscription of that context (or only those of one type).
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

namespace ui {

template <typename Event>
class EventTarget {
public:
    using Handler = std::function<void(const Event &)>;
    using ListenerId = quint64;

    ListenerId addEventListener(const QString &type, const QObject *context, Handler handler)
    {
        const ListenerId id = m_nextId++;
        m_listeners.push_back({id, type, context, context != nullptr, std::move(handler)});
        return id;
    }

    void removeEventListener(ListenerId id)
    {
        for (auto &l : m_listeners) {
            if (l.id == id)
                l.removed = true;
        }
        compact();
    }

    // Drops the context's subscriptions to `type`, or to every type when empty.
    void removeEventListeners(const QObject *context, const QString &type = {})
    {
        for (auto &l : m_listeners) {
            if (l.hasContext && l.context == context && (type.isEmpty() || l.type == type))
                l.removed = true;
        }
        compact();
    }

    bool hasEventListener(const QString &type) const
    {
        for (const auto &l : m_listeners) {
            if (l.type == type && l.live())
                return true;
        }
        return false;
    }

    // Calls every listener of the event's type. Listeners added during the
    // dispatch are not called for this event; listeners removed during it are
    // not called any more.
    void dispatchEvent(const Event &event)
    {
        const QString type = event.type();
        ++m_depth;
        const ListenerId last = m_nextId;
        for (size_t i = 0; i < m_listeners.size(); ++i) {
            if (m_listeners[i].id >= last)
                break;
            if (m_listeners[i].type != type || !m_listeners[i].live())
                continue;
            Handler h = m_listeners[i].handler; // the vector may grow while it runs
            h(event);
        }
        --m_depth;
        compact();
    }

private:
    struct Listener {
        ListenerId id;
        QString type;
        QPointer<const QObject> context;
        bool hasContext;
        Handler handler;
        bool removed = false;
        bool live() const { return !removed && (!hasContext || context); }
    };

    void compact()
    {
        if (m_depth > 0)
            return;
        std::erase_if(m_listeners, [](const Listener &l) { return !l.live(); });
    }

    std::vector<Listener> m_listeners;
    ListenerId m_nextId = 1;
    int m_depth = 0;
};

} // namespace ui
