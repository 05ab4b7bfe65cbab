#pragma once
// The on-demand player's events, sent to the player component itself:
// slow motion started and ended. They carry no payload.
#include <QEvent>
#include <QString>

class VODEvent : public QEvent {
public:
    static inline const QString SLOW_MOTION_STARTED = QStringLiteral("Slow Motion Started");
    static inline const QString SLOW_MOTION_ENDED = QStringLiteral("Slow Motion Ended");

    explicit VODEvent(QString type) : QEvent(eventType()), m_type(std::move(type)) {}
    static QEvent::Type eventType();
    QString type() const { return m_type; }

private:
    QString m_type;
};
