#pragma once
// The base of the meeting session's events: a type text compared exactly,
// plus the bubbling and cancelable marks that every session event carries.
#include <QString>

namespace session {

class SessionEvent {
public:
    SessionEvent(QString type, bool bubbles = true, bool cancelable = true)
        : m_type(std::move(type)), m_bubbles(bubbles), m_cancelable(cancelable) {}
    virtual ~SessionEvent() = default;

    const QString &type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

    // Text forms in which flags and numbers travel in text payloads.
    static QString flagText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
    // Shortest decimal form; "NaN" for a value that is not a number.
    static QString numberText(double d);
    // A number taken as a 32-bit integer first (truncated, wrapped), then as
    // text; "0" for a value that is not a number.
    static QString integerText(double d);

private:
    QString m_type;
    bool m_bubbles;
    bool m_cancelable;
};

} // namespace session
