#pragma once
// The base event of the markup canvas and its display tree: a type text, the
// bubbling and cancelable flags, and the dispatch state (target, current
// target, phase, stopped propagation) that EventDispatcher fills in.
#include <QString>
#include <memory>

namespace markup {

class EventDispatcher;

class MarkupEvent {
public:
    enum class Phase { None, Capturing, AtTarget, Bubbling };

    explicit MarkupEvent(QString type, bool bubbles = false, bool cancelable = false);
    virtual ~MarkupEvent() = default;

    const QString &type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

    EventDispatcher *target() const { return m_target; }
    EventDispatcher *currentTarget() const { return m_currentTarget; }
    Phase eventPhase() const { return m_phase; }

    // Stops the event after the listeners of the current object.
    void stopPropagation() { m_stopped = true; }
    // Stops the event before the next listener, even on the current object.
    void stopImmediatePropagation() { m_stopped = m_stoppedNow = true; }
    bool isPropagationStopped() const { return m_stopped; }
    void preventDefault() { if (m_cancelable) m_prevented = true; }
    bool isDefaultPrevented() const { return m_prevented; }

    // A fresh copy of every field, ready to be dispatched again.
    virtual std::unique_ptr<MarkupEvent> clone() const;
    virtual QString toString() const;

private:
    friend class EventDispatcher;
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;
    EventDispatcher *m_target = nullptr;
    EventDispatcher *m_currentTarget = nullptr;
    Phase m_phase = Phase::None;
    bool m_stopped = false;
    bool m_stoppedNow = false;
    bool m_prevented = false;
};

} // namespace markup
