#pragma once
// Synchronous event dispatch by type text. Every listener is tied to a
// context object: when the context is destroyed the listener is gone, so a
// screen that forgets to unsubscribe is never called after its end.
#include "session/SessionEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace session {

class EventDispatcher : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const SessionEvent &)>;

    explicit EventDispatcher(QObject *parent = nullptr) : QObject(parent) {}

    // Adds a listener for `type`. The same (type, context) pair may hold
    // several listeners; removeEventListener drops them all.
    void addEventListener(const QString &type, const QObject *context, Listener listener);
    // Typed form: the listener sees the event as its own class; an event of
    // another class under the same type text is not passed to it.
    template <typename E, typename F>
    void listen(const QString &type, const QObject *context, F &&f)
    {
        addEventListener(type, context, [f = std::forward<F>(f)](const SessionEvent &e) {
            if (auto *typed = dynamic_cast<const E *>(&e))
                f(*typed);
        });
    }
    void removeEventListener(const QString &type, const QObject *context);
    // Drops every listener of `context`, whatever its type.
    void removeListenersOf(const QObject *context);
    bool hasEventListener(const QString &type) const;

    // Runs the listeners of e.type() in the order they were added; those
    // added while it runs wait for the next event, those removed while it
    // runs are skipped.
    void dispatchEvent(const SessionEvent &e);

private:
    struct Entry {
        quint64 id;
        QString type;
        QPointer<const QObject> context;
        Listener listener;
    };
    void prune();
    QList<Entry> m_entries;
    quint64 m_nextId = 1;
};

} // namespace session
