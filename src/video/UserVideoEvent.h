#pragma once
// The event of a video tile: "WebcamSelected" with the tile's user id,
// announced on a tap. It bubbles: the tile sends it to itself and then to
// each parent in turn (an event filter there hears it) until one accepts it,
// which stops it going further; preventDefault marks it cancelled.
#include <QEvent>
#include <QString>

class UserVideoEvent : public QEvent {
public:
    static inline const QString WEBCAM_SELECTED = QStringLiteral("WebcamSelected");

    UserVideoEvent(QString type, QString data = {});
    static QEvent::Type eventType();

    QString type() const { return m_type; }
    QString data() const { return m_data; }
    bool bubbles() const { return true; }
    bool cancelable() const { return true; }
    void preventDefault() { m_cancelled = true; }
    bool isDefaultPrevented() const { return m_cancelled; }

private:
    QString m_type, m_data;
    bool m_cancelled = false;
};
