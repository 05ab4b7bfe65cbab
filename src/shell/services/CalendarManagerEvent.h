#pragma once
// Outcomes of the calendar, announced on the CalendarManager that caused them
// (and on the target it forwards to). Bubbling and cancelable, like the
// device's own notices; `data` is "" except for a removed event's id.
#include <QString>

namespace shell {

class CalendarManagerEvent {
public:
    static constexpr const char *CALENDAR_READY = "CalendarReady";
    static constexpr const char *NEED_PERMISSION = "NeedPermission";
    static constexpr const char *PERMISSION_DENIED = "PermissionDenied";
    static constexpr const char *OS_POPUP_START = "OSPopupStart";
    static constexpr const char *OS_POPUP_END = "OSPopupEnd";
    static constexpr const char *EVENT_CANCELLED = "EventCancelled";
    static constexpr const char *EVENT_DELETED = "EventDeleted";
    static constexpr const char *EVENT_SAVED = "EventSaved";

    explicit CalendarManagerEvent(QString type, QString data = {}) : m_type(std::move(type)), m_data(std::move(data)) {}
    QString type() const { return m_type; }
    QString data() const { return m_data; }
    bool bubbles() const { return true; }
    bool cancelable() const { return true; }

private:
    QString m_type;
    QString m_data;
};

} // namespace shell
