#pragma once
// Synchronous dispatch of board events by type text. Every listener is tied
// to a context object and is gone when the context is destroyed.
#include "BoardEvent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace meetingboard {

class BoardEventDispatcher : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(const BoardEvent &)>;
    explicit BoardEventDispatcher(QObject *parent = nullptr) : QObject(parent) {}

    void addEventListener(const QString &type, const QObject *context, Listener listener);
    // Typed form: only events of class E under that type reach `f`.
    template <typename E, typename F>
    void listen(const QString &type, const QObject *context, F &&f)
    {
        addEventListener(type, context, [f = std::forward<F>(f)](const BoardEvent &e) {
            if (auto *typed = dynamic_cast<const E *>(&e))
                f(*typed);
        });
    }
    void removeEventListener(const QString &type, const QObject *context);
    bool hasEventListener(const QString &type) const;
    // Listeners added while it runs wait for the next event; removed ones are skipped.
    void dispatchEvent(const BoardEvent &e);

private:
    struct Entry {
        quint64 id;
        QString type;
        QPointer<const QObject> context;
        Listener listener;
        bool removed = false;
    };
    QList<Entry> m_entries;
    quint64 m_nextId = 1;
};

} // namespace meetingboard
