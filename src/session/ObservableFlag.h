#pragma once
// A flag whose bound controls are told of each change. Reads and writes like
// a bool; watchers are tied to a context object and end with it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace session {

class ObservableFlag {
public:
    explicit ObservableFlag(bool v = false) : m_value(v) {}
    ObservableFlag(const ObservableFlag &) = delete;
    ObservableFlag &operator=(const ObservableFlag &) = delete;

    operator bool() const { return m_value; }
    ObservableFlag &operator=(bool v)
    {
        if (v == m_value)
            return *this;
        m_value = v;
        m_watchers.removeIf([](const Watcher &w) { return w.context.isNull(); });
        const auto watchers = m_watchers;
        for (const Watcher &w : watchers)
            if (!w.context.isNull())
                w.cb(v);
        return *this;
    }
    void watch(const QObject *context, std::function<void(bool)> cb)
    {
        if (context && cb)
            m_watchers.append({context, std::move(cb)});
    }

private:
    struct Watcher {
        QPointer<const QObject> context;
        std::function<void(bool)> cb;
    };
    bool m_value;
    QList<Watcher> m_watchers;
};

} // namespace session
