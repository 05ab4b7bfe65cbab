/*
 * Passes calendar requests to a shared store and turns the results into announcements. Silent
 * changes are announced as soon as the store accepts them, while editor changes are announced
 * later, when the store signals that the editor closed. That signal is connected in authorize(),
 * so a screen calls it before it relies on editor outcomes. m_editorOpen links an opened editor to
 * its closing.
 */
#include "CalendarManager.h"

namespace shell {

namespace {
// One title for the whole process, built on first use. It is returned by reference so that the
// setter can assign to it.
QString &defaultTitle()
{
    static QString title = QStringLiteral("tellarion.com Event");
    return title;
}
} // namespace

QString CalendarManager::defaultTitleSetting()
{
    return defaultTitle();
}

void CalendarManager::setDefaultTitleSetting(const QString &title)
{
    defaultTitle() = title;
}

// Neither the store nor the forward target is owned; both must outlive the manager.
CalendarManager::CalendarManager(Target *forwardTo, dev::CalendarStore *store, QObject *parent)
    : QObject(parent), m_forward(forwardTo), m_store(store ? *store : dev::CalendarStore::instance())
{
}

void CalendarManager::announce(const char *type, const QString &data)
{
    const CalendarManagerEvent event(QString::fromLatin1(type), data);
    // Listeners on this manager hear the event before those on the forward target.
    dispatchEvent(event);
    if (m_forward)
        m_forward->dispatchEvent(event);
}

void CalendarManager::authorize()
{
    using Access = dev::CalendarStore::Access;
    // authorize() may be called again, for instance after a refusal. Connecting twice would
    // announce each access change twice.
    if (!m_subscribed) {
        m_subscribed = true;
        // Connected before requestAccess() below, so that a change signalled during that call is
        // not missed.
        connect(&m_store, &dev::CalendarStore::accessChanged, this, &CalendarManager::accessChanged);
        connect(&m_store, &dev::CalendarStore::editorClosed, this,
                [this](dev::CalendarStore::EditorResult result, const QString &) { editorClosed(result); });
    }
    switch (m_store.access()) {
    case Access::Authorized:
        announce(CalendarManagerEvent::CALENDAR_READY);
        break;
    case Access::NotDetermined:
    case Access::Explain:
        m_store.requestAccess();
        announce(CalendarManagerEvent::NEED_PERMISSION);
        break;
    default:
        announce(CalendarManagerEvent::PERMISSION_DENIED);
        break;
    }
}

void CalendarManager::accessChanged(dev::CalendarStore::Access access)
{
    using Access = dev::CalendarStore::Access;
    // A change to NotDetermined announces nothing.
    if (access == Access::Explain)
        announce(CalendarManagerEvent::NEED_PERMISSION);
    else if (access == Access::Authorized)
        announce(CalendarManagerEvent::CALENDAR_READY);
    else if (access == Access::Restricted || access == Access::Denied)
        announce(CalendarManagerEvent::PERMISSION_DENIED);
}

void CalendarManager::editorClosed(dev::CalendarStore::EditorResult result)
{
    // The store has one editor for every manager; its outcome belongs to
    // the manager that opened it.
    if (!m_editorOpen)
        return;
    // Cleared before the announcements, so that a listener which opens the editor again from one
    // of them keeps the flag that openEditor() sets anew.
    m_editorOpen = false;
    using Result = dev::CalendarStore::EditorResult;
    // A result other than Saved or Deleted counts as cancelled.
    announce(result == Result::Saved     ? CalendarManagerEvent::EVENT_SAVED
             : result == Result::Deleted ? CalendarManagerEvent::EVENT_DELETED
                                         : CalendarManagerEvent::EVENT_CANCELLED);
    announce(CalendarManagerEvent::OS_POPUP_END);
}

dev::CalendarEvent CalendarManager::buildEvent(const QDateTime &now) const
{
    dev::CalendarEvent e;
    e.title = defaultTitleSetting();
    e.startDate = now.isValid() ? now : QDateTime::currentDateTime();
    // With the defaults this is (1 * 60 + 0) * 60 = 3600 seconds.
    e.endDate = e.startDate.addSecs((kDefaultHours * 60 + kDefaultMinutes) * 60);
    e.calendarId = m_defaultCalendar;
    e.alarms = {kDefaultAlarmMinutes * 60};
    return e;
}

bool CalendarManager::openEditor(const dev::CalendarEvent &event)
{
    if (!m_store.openEditor(event))
        return false;
    // Set only once the store has accepted. After a refusal the flag stays as it was, so the
    // closing of another manager's editor is not taken for this one's.
    m_editorOpen = true;
    announce(CalendarManagerEvent::OS_POPUP_START);
    return true;
}

QString CalendarManager::addEvent(const dev::CalendarEvent *event, bool useEditor)
{
    if (!event)
        return missingEventError();
    if (useEditor) {
        dev::CalendarEvent fresh = *event;
        fresh.id.clear(); // the editor makes a new event
        return openEditor(fresh) ? QString() : QStringLiteral("Error: the calendar is not available.");
    }
    // The store gives the new id itself; looking the event up again by its
    // title and times could name an older event of the same title and times.
    const auto added = m_store.add(*event);
    if (!added) {
        // A failed silent add is logged and announces nothing; the empty id is the caller's only
        // sign.
        qWarning("%s", qPrintable(added.error()));
        return {};
    }
    announce(CalendarManagerEvent::EVENT_SAVED);
    return *added;
}

void CalendarManager::updateEvent(const dev::CalendarEvent &event, bool useEditor)
{
    if (useEditor) {
        openEditor(event);
        return;
    }
    if (const auto s = m_store.update(event); !s) {
        qWarning("%s", qPrintable(s.error()));
        return;
    }
    announce(CalendarManagerEvent::EVENT_SAVED);
}

void CalendarManager::removeEvent(const dev::CalendarEvent &event)
{
    if (const auto s = m_store.remove(event.id); !s) {
        qWarning("%s", qPrintable(s.error()));
        return;
    }
    // The record is gone by now, so the id travels with the event for listeners to drop their own
    // entry.
    announce(CalendarManagerEvent::EVENT_DELETED, event.id);
}

QList<dev::CalendarEvent> CalendarManager::getEvents(int daysBefore, int daysAfter, const QDateTime &now) const
{
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    // The window runs from the time of day in `at`, not from midnight: Tuesday 10:00 with 1 and 2
    // covers Monday 10:00 to Thursday 10:00.
    const auto found = m_store.events(at.addDays(-daysBefore), at.addDays(daysAfter));
    // A store error gives an empty list, which looks the same as a period without events.
    return found ? *found : QList<dev::CalendarEvent>{};
}

QList<dev::CalendarInfo> CalendarManager::getCalendars() const
{
    const auto found = m_store.calendars();
    return found ? *found : QList<dev::CalendarInfo>{};
}

} // namespace shell
