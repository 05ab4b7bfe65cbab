#pragma once
// The one clock that every timer of the system comes from. Production code uses
// the Qt event loop (QtClock); tests install a VirtualClock and advance time by
// hand, so a 13000 ms keep-alive can be seen without waiting.
#include <QObject>
#include <QPointer>
#include <functional>
#include <unordered_map>

namespace clk {

class Clock;

// A scheduled timer. Destroying the handle or calling stop() cancels it; its
// callback never runs after that. Handles are move-only.
class Timer {
public:
    Timer() = default;
    ~Timer() { stop(); }
    Timer(Timer &&o) noexcept : m_clock(o.m_clock), m_id(o.m_id) { o.m_id = 0; }
    Timer &operator=(Timer &&o) noexcept;
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void stop();
    bool isActive() const;

private:
    friend class Clock;
    Timer(Clock *clock, quint64 id) : m_clock(clock), m_id(id) {}
    QPointer<Clock> m_clock;
    quint64 m_id = 0;
};

class Clock : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // Milliseconds since an arbitrary start; monotonic.
    virtual qint64 nowMs() const = 0;

    // Runs `cb` once after `ms` on the event thread. If `context` is given and
    // is destroyed first, the callback never runs.
    [[nodiscard]] Timer singleShot(int ms, Callback cb, const QObject *context = nullptr);
    // Runs `cb` every `ms` until the handle stops it.
    [[nodiscard]] Timer repeating(int ms, Callback cb, const QObject *context = nullptr);
    // Runs `cb` once on the next turn of the event loop (the next frame).
    void defer(Callback cb, const QObject *context = nullptr);

    // The process-wide clock: a QtClock unless a test installed another.
    static Clock &instance();
    // Installs `clock` as the process-wide one; nullptr restores the default.
    static void install(Clock *clock);

protected:
    explicit Clock(QObject *parent = nullptr) : QObject(parent) {}
    // Implementations call fire(id) once `ms` have passed.
    virtual void arm(quint64 id, int ms) = 0;
    virtual void disarm(quint64 id) = 0;
    void fire(quint64 id);

private:
    friend class Timer;
    struct Entry {
        Callback cb;
        QPointer<const QObject> context;
        bool hasContext = false;
        int interval = 0;
        bool repeat = false;
    };
    quint64 add(int ms, Callback cb, const QObject *context, bool repeat);
    void cancel(quint64 id);
    bool isScheduled(quint64 id) const { return m_entries.count(id) != 0; }

    std::unordered_map<quint64, Entry> m_entries;
    quint64 m_nextId = 1;
};

// A clock over Qt's precise timers.
class QtClock : public Clock {
    Q_OBJECT
public:
    explicit QtClock(QObject *parent = nullptr);
    qint64 nowMs() const override;

protected:
    void arm(quint64 id, int ms) override;
    void disarm(quint64 id) override;
    void timerEvent(QTimerEvent *e) override;

private:
    std::unordered_map<int, quint64> m_byQtId;
    std::unordered_map<quint64, int> m_byId;
    qint64 m_start;
};

// A clock whose time moves only when a test advances it.
class VirtualClock : public Clock {
    Q_OBJECT
public:
    explicit VirtualClock(QObject *parent = nullptr);
    qint64 nowMs() const override { return m_now; }
    // Moves time forward by `ms`, firing every timer that falls due on the
    // way, in due order (equal times in scheduling order).
    void advance(qint64 ms);
    // Fires what is due now (deferred calls, zero-delay timers).
    void runDue() { advance(0); }
    int pendingCount() const { return int(m_due.size()); }

protected:
    void arm(quint64 id, int ms) override;
    void disarm(quint64 id) override;

private:
    qint64 m_now = 0;
    quint64 m_seq = 0;
    // id -> (due time, sequence)
    std::unordered_map<quint64, std::pair<qint64, quint64>> m_due;
};

} // namespace clk
