#pragma once
// The app's own calendar store: one iCalendar file per calendar in a folder
// ("<id>.ics", ids of letters, digits, "-" and "_" only), written atomically.
// Access must be granted first: it starts undetermined, requestAccess() asks
// the user (through a prompt that tests replace) and the answer is kept in
// the folder; accessChanged() reports every change. "Explain" is the state in
// which the app should say why it wants the calendar before asking again
// (the device settings put it there); requestAccess() asks from it as well. openEditor() shows the
// store's own event editor; how it closed comes back through editorClosed().
// A calendar file that cannot be read is reported and never overwritten.
#include "CalendarEvent.h"
#include "base/Expected.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include <QWidget>

namespace dev {

class CalendarStore : public QObject {
    Q_OBJECT
public:
    enum class Access { NotDetermined, Explain, Restricted, Denied, Authorized };
    Q_ENUM(Access)
    enum class EditorResult { Cancelled, Deleted, Saved };
    Q_ENUM(EditorResult)

    // Asks the user whether the app may use its calendar; answers through
    // the callback, now or later.
    using AccessPrompt = std::function<void(std::function<void(bool granted)>)>;

    static constexpr const char *kDefaultCalendarId = "default";

    explicit CalendarStore(const QString &folder, QObject *parent = nullptr);
    // The process-wide store in the app's data folder; a test may install its
    // own (nullptr restores the default).
    static CalendarStore &instance();
    static void install(CalendarStore *store);

    QString folder() const { return m_folder; }
    bool isSupported() const { return true; }

    Access access() const { return m_access; }
    void requestAccess();
    void setAccessPrompt(AccessPrompt prompt) { m_prompt = std::move(prompt); }
    // As the device's settings would: changes and keeps the access state.
    void setAccess(Access access);

    // Title of the calendar made when the store has none (a setting).
    void setDefaultCalendarTitle(const QString &title) { m_defaultTitle = title; }

    base::Expected<QList<CalendarInfo>> calendars() const;
    // Events overlapping [from, to], in one calendar or in all ("" ), by start.
    base::Expected<QList<CalendarEvent>> events(const QDateTime &from, const QDateTime &to,
                                                const QString &calendarId = {}) const;
    std::optional<CalendarEvent> event(const QString &id) const;
    // Adds to the event's calendar ("" is the default one); returns the new id.
    base::Expected<QString> add(const CalendarEvent &event);
    base::Status update(const CalendarEvent &event);
    base::Status remove(const QString &id);

    // Opens the editor on `event` (a new one when its id is empty) without
    // blocking; the editor writes what the user saves or deletes. Returns
    // false when access is not granted.
    bool openEditor(const CalendarEvent &event, QWidget *parent = nullptr);
    QWidget *editor() const { return m_editor; }

signals:
    void accessChanged(dev::CalendarStore::Access access);
    void editorOpened();
    void editorClosed(dev::CalendarStore::EditorResult result, const QString &eventId);

private:
    base::Status granted() const;
    static bool validId(const QString &id);
    QString fileOf(const QString &calendarId) const;
    QString resolve(const QString &calendarId) const;
    struct Loaded;
    base::Expected<Loaded> load(const QString &calendarId) const;
    base::Status save(const Loaded &calendar) const;
    base::Status ensureDefault() const;
    void editorDone(EditorResult result, const CalendarEvent &event);

    QString m_folder;
    QString m_defaultTitle = QStringLiteral("Tellarion");
    Access m_access = Access::NotDetermined;
    AccessPrompt m_prompt;
    QPointer<QWidget> m_editor;
};

} // namespace dev
