#pragma once
// Listeners by event type, with priorities (higher first, then in order of
// subscription), a capture phase, and bubbling along eventParent(). Dispatch
// is synchronous and may nest: a listener may dispatch again before the outer
// dispatch goes on. A listener given a context object is dropped by itself
// once the context is destroyed (the weak subscription).
#include "events/MarkupEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace markup {

class EventDispatcher {
public:
    using Listener = std::function<void(MarkupEvent &)>;
    using ListenerId = quint64;

    EventDispatcher() = default;
    virtual ~EventDispatcher() = default;
    EventDispatcher(const EventDispatcher &) = delete;
    EventDispatcher &operator=(const EventDispatcher &) = delete;

    ListenerId addEventListener(const QString &type, Listener listener, bool capture = false,
                                int priority = 0, const QObject *context = nullptr);
    void removeEventListener(const QString &type, ListenerId id, bool capture = false);
    // Delivers the event along its path; false when a listener prevented its
    // default. An event that was dispatched before goes out as a copy.
    bool dispatchEvent(MarkupEvent &event);
    // Listeners of this type on this object.
    bool hasEventListener(const QString &type) const;
    // Listeners of this type on this object or on any object of its path.
    bool willTrigger(const QString &type) const;
    int listenerCount() const;

    // The next object up the path of a bubbling event; none by default.
    virtual EventDispatcher *eventParent() const { return nullptr; }

protected:
    // Keeps the object alive while its listeners run (a listener may drop the
    // last owner of the object it listens on).
    virtual std::shared_ptr<void> pin() { return nullptr; }

private:
    struct Entry {
        ListenerId id;
        QString type;
        bool capture;
        int priority;
        bool hasContext;
        QPointer<const QObject> context;
        Listener listener;
        bool removed = false;
        bool live() const { return !removed && (!hasContext || context); }
    };
    // Runs this object's listeners for one phase; false when the event was
    // stopped immediately.
    void deliver(MarkupEvent &event, bool capturePhase);
    void compact();

    std::vector<std::shared_ptr<Entry>> m_entries;
    ListenerId m_nextId = 1;
    int m_delivering = 0;
};

} // namespace markup
