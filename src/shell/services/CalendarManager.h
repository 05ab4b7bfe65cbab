#pragma once
// The calendar as screens use it: access, calendars, events of the coming
// days, and adding, editing and removing events, either at once or through
// the calendar's own editor. Outcomes are CalendarManagerEvents announced on
// this manager and on the target it forwards to. Editor and access notices
// reach only a manager whose authorize() was called, and how the editor
// closed only the manager that opened it.
#include "CalendarManagerEvent.h"
#include "device/CalendarStore.h"
#include "ui/EventTarget.h"

#include <QObject>

namespace shell {

class CalendarManager : public QObject, public ui::EventTarget<CalendarManagerEvent> {
    Q_OBJECT
public:
    using Target = ui::EventTarget<CalendarManagerEvent>;

    static constexpr int kDefaultHours = 1;
    static constexpr int kDefaultMinutes = 0;
    static constexpr int kDefaultAlarmMinutes = -5;
    // The product's web domain and " Event" (a setting).
    static QString defaultTitleSetting();
    static void setDefaultTitleSetting(const QString &title);
    static QString missingEventError() { return QStringLiteral("Error: the event to add was missing."); }

    // `store` null: the process-wide calendar store.
    explicit CalendarManager(Target *forwardTo = nullptr, dev::CalendarStore *store = nullptr, QObject *parent = nullptr);

    bool isSupported() const { return m_store.isSupported(); }
    void authorize();

    // A record from the defaults: start `now` (the present moment when
    // invalid), one hour long, the default calendar, one alarm 300 s before.
    dev::CalendarEvent buildEvent(const QDateTime &now = {}) const;
    // Returns "" (editor), the new id (silent; "" when it could not be
    // added), or an error text (no record, editor unavailable).
    QString addEvent(const dev::CalendarEvent *event, bool useEditor = true);
    void updateEvent(const dev::CalendarEvent &event, bool useEditor = true);
    void removeEvent(const dev::CalendarEvent &event);
    QList<dev::CalendarEvent> getEvents(int daysBefore = 1, int daysAfter = 2, const QDateTime &now = {}) const;
    QList<dev::CalendarInfo> getCalendars() const;
    void setDefaultCalendar(const QString &calendarId = {}) { m_defaultCalendar = calendarId; }
    QString defaultCalendar() const { return m_defaultCalendar; }

private:
    void announce(const char *type, const QString &data = {});
    void accessChanged(dev::CalendarStore::Access access);
    void editorClosed(dev::CalendarStore::EditorResult result);
    bool openEditor(const dev::CalendarEvent &event);

    Target *m_forward;
    dev::CalendarStore &m_store;
    QString m_defaultCalendar;
    bool m_subscribed = false;
    bool m_editorOpen = false;
};

} // namespace shell
