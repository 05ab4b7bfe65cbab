/*
 * Drives a calendar manager over a real store in a temporary directory and compares the exact
 * sequence of notices it sends. Before each test a fresh store, manager and recorder are built;
 * the recorder turns every notice into a line of text, so order and number are checked together.
 * Changes take two routes: silent ones act at once and report the result, while the others open
 * the store's editor, whose buttons the tests click to produce the outcome. Access must be granted
 * on the store before events can be added.
 */
#include "shell/services/CalendarManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace shell;
using dev::CalendarEvent;
using dev::CalendarStore;
using Access = CalendarStore::Access;
using E = CalendarManagerEvent;

namespace {

// The recorder subscribes by this list, so a notice type that is left out never shows in a log and
// an unexpected one of that type would go unnoticed.
const QStringList kAllTypes{E::CALENDAR_READY, E::NEED_PERMISSION, E::PERMISSION_DENIED, E::OS_POPUP_START,
                            E::OS_POPUP_END,   E::EVENT_CANCELLED, E::EVENT_DELETED,     E::EVENT_SAVED};

// Every notice of a target, as "Type" or "Type:data".
class Recorder : public QObject {
public:
    QStringList log;
    // Can be called on a manager or on a plain target, since it needs just the event target
    // interface. Lines are appended in order of arrival, and tests clear the log to leave out the
    // notices of their setup.
    void listen(ui::EventTarget<E> &target)
    {
        for (const QString &type : kAllTypes)
            target.addEventListener(type, this, [this](const E &e) {
                // The colon appears only with data. That tells a silent removal, logged as
                // "EventDeleted:" plus the id, from a deletion in the editor, logged as plain
                // "EventDeleted".
                log << (e.data().isEmpty() ? e.type() : e.type() + ':' + e.data());
            });
    }
};

// A fixed moment in UTC keeps the expected times free of the machine's clock and zone.
QDateTime tenOClock()
{
    return QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone::utc());
}

} // namespace

class tst_CalendarManager : public QObject {
    Q_OBJECT
private slots:
    void init();
    void buildEventFromTheDefaults();
    void authorize_data();
    void authorize();
    void laterAccessChanges_data();
    void laterAccessChanges();
    void addWithoutARecord();
    void silentChanges();
    void silentAddThatCannotBeMadeIsNotReportedSaved();
    void editor_data();
    void editor();
    void editorOutcomeReachesOnlyItsOpener();
    void eventsOfTheComingDays();

private:
    // The prompt answers yes from within the request, so access is already granted when this
    // returns. It works on the store alone: the manager is not authorized by it, and tests that
    // need its access notices call authorize themselves.
    void grant()
    {
        m_store->setAccessPrompt([](auto answer) { answer(true); });
        m_store->requestAccess();
    }
    // The order of these members matters. They are destroyed from last to first, so the recorder
    // and the manager go before the store they work with, and the directory outlives the store
    // that uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CalendarStore> m_store;
    std::unique_ptr<CalendarManager> m_manager;
    std::unique_ptr<Recorder> m_seen;
};

// Qt Test calls this before every test function and before every row of a table, so no event or
// logged notice carries over. The manager gets no forwarding target here; the authorize test
// builds its own for that.
void tst_CalendarManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<CalendarStore>(m_dir->path());
    m_manager = std::make_unique<CalendarManager>(nullptr, m_store.get());
    m_seen = std::make_unique<Recorder>();
    m_seen->listen(*m_manager);
}

// With just a start given, the end is expected 3600 seconds later, 11:00 for a start at 10:00. The
// calendar id stays empty until a default is set, and events built afterwards take it.
void tst_CalendarManager::buildEventFromTheDefaults()
{
    CalendarEvent e = m_manager->buildEvent(tenOClock());
    QCOMPARE(e.title, CalendarManager::defaultTitleSetting());
    QVERIFY(e.title.endsWith(" Event"));
    QCOMPARE(e.startDate, tenOClock());
    QCOMPARE(e.endDate, tenOClock().addSecs(3600));
    QCOMPARE(e.calendarId, "");
    QCOMPARE(e.alarms, QList<int>{-300});
    m_manager->setDefaultCalendar("work");
    QCOMPARE(m_manager->buildEvent(tenOClock()).calendarId, "work");
}

// The user's answer counts only in the first three rows, where a prompt is shown. In the last
// three the access is already settled, so a single notice is expected although the column says
// true.
void tst_CalendarManager::authorize_data()
{
    QTest::addColumn<Access>("before");
    QTest::addColumn<bool>("userGrants");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("never asked, then granted") << Access::NotDetermined << true
                                               << QStringList{"NeedPermission", "CalendarReady"};
    QTest::addRow("never asked, then refused") << Access::NotDetermined << false
                                               << QStringList{"NeedPermission", "PermissionDenied"};
    QTest::addRow("to be explained, then granted") << Access::Explain << true
                                                   << QStringList{"NeedPermission", "CalendarReady"};
    QTest::addRow("granted before") << Access::Authorized << true << QStringList{"CalendarReady"};
    QTest::addRow("denied before") << Access::Denied << true << QStringList{"PermissionDenied"};
    QTest::addRow("restricted") << Access::Restricted << true << QStringList{"PermissionDenied"};
}

void tst_CalendarManager::authorize()
{
    QFETCH(Access, before);
    QFETCH(bool, userGrants);
    QFETCH(QStringList, expected);
    m_store->setAccess(before);
    std::function<void(bool)> answer;
    // The callback is kept instead of called, so authorize returns before the user has answered,
    // as with a real system dialog.
    m_store->setAccessPrompt([&](std::function<void(bool)> a) { answer = std::move(a); });
    Recorder forwarded;
    ui::EventTarget<E> target;
    forwarded.listen(target);
    // Built with a target, the manager must deliver the same notices there as to its own
    // listeners, which is why two recorders are compared with one list.
    CalendarManager manager(&target, m_store.get());
    Recorder seen;
    seen.listen(manager);
    manager.authorize();
    // Without a prompt the function stays empty, and calling an empty std::function throws.
    if (answer)
        answer(userGrants); // the user answers the system's request later
    QCOMPARE(seen.log, expected);
    QCOMPARE(forwarded.log, expected);
    QVERIFY(m_seen->log.isEmpty()); // a manager that did not authorize hears nothing
}

void tst_CalendarManager::laterAccessChanges_data()
{
    QTest::addColumn<Access>("change");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("to be explained") << Access::Explain << QStringList{"NeedPermission"};
    QTest::addRow("denied") << Access::Denied << QStringList{"PermissionDenied"};
    QTest::addRow("restricted") << Access::Restricted << QStringList{"PermissionDenied"};
    QTest::addRow("undetermined is not announced") << Access::NotDetermined << QStringList{};
}

// Begins from granted access, changes it on the store behind the manager's back, then grants it
// again. The manager must announce both changes without being asked.
void tst_CalendarManager::laterAccessChanges()
{
    QFETCH(Access, change);
    QFETCH(QStringList, expected);
    grant();
    m_manager->authorize();
    m_manager->authorize(); // subscribed once: one notice per change
    // Each call to authorize reports the current state, hence two lines. The later checks expect
    // one line per change, which would be two if the second call had subscribed again.
    QCOMPARE(m_seen->log, (QStringList{"CalendarReady", "CalendarReady"}));
    m_seen->log.clear();
    m_store->setAccess(change);
    QCOMPARE(m_seen->log, expected);
    m_seen->log.clear();
    m_store->setAccess(Access::Authorized);
    QCOMPARE(m_seen->log, QStringList{"CalendarReady"});
}

// A null event is refused with the same error on both routes, and before any notice: not even the
// start of the editor is announced.
void tst_CalendarManager::addWithoutARecord()
{
    grant();
    m_manager->authorize();
    m_seen->log.clear();
    QCOMPARE(m_manager->addEvent(nullptr), CalendarManager::missingEventError());
    QCOMPARE(m_manager->addEvent(nullptr, false), CalendarManager::missingEventError());
    QVERIFY(m_seen->log.isEmpty());
}

// Follows one event through adding, changing and removing without the editor. Authorize is never
// called here, so these notices do not depend on it.
void tst_CalendarManager::silentChanges()
{
    grant();
    CalendarEvent e = m_manager->buildEvent(tenOClock());
    QStringList seenAtReturn;
    const QString id = [&] {
        const QString r = m_manager->addEvent(&e, false);
        // Copied right after the call, while the id is still on its way back to the caller. This
        // proves that the notice is sent during addEvent and not afterwards.
        seenAtReturn = m_seen->log; // "EventSaved" came before the id
        return r;
    }();
    QCOMPARE(seenAtReturn, QStringList{"EventSaved"});
    QVERIFY(!id.isEmpty());
    CalendarEvent stored = *m_store->event(id);
    QCOMPARE(stored.title, e.title);
    QCOMPARE(stored.startText, CalendarEvent::textForm(e.startDate));

    // The copy read from the store is changed, not the event that was built, so that the update
    // reaches the record under this id.
    stored.location = "Room 4";
    m_manager->updateEvent(stored, false);
    QCOMPARE(m_store->event(id)->location, "Room 4");
    m_manager->removeEvent(stored);
    QVERIFY(!m_store->event(id));
    // Saves are logged without data even on the silent route; the removal alone names the id.
    QCOMPARE(m_seen->log, (QStringList{"EventSaved", "EventSaved", "EventDeleted:" + id}));
}

// When access is denied, the add returns an empty id, and removing the event that was never stored
// is just as quiet. Callers must therefore look at the returned id, as no notice tells them of the
// failure.
void tst_CalendarManager::silentAddThatCannotBeMadeIsNotReportedSaved()
{
    m_store->setAccess(Access::Denied);
    CalendarEvent e = m_manager->buildEvent(tenOClock());
    QCOMPARE(m_manager->addEvent(&e, false), "");
    m_manager->removeEvent(e);
    QVERIFY(m_seen->log.isEmpty());
}

// The counts include one event that the test stores beforehand. Saving a new one gives 1 + 1 = 2,
// cancelling leaves 1, deleting the stored one gives 0, and saving it again keeps 1.
void tst_CalendarManager::editor_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("eventsAfter");
    QTest::addRow("saving a new event") << false << "save" << QStringList{"OSPopupStart", "EventSaved", "OSPopupEnd"} << 2;
    QTest::addRow("cancelling a new event") << false << "cancel"
                                            << QStringList{"OSPopupStart", "EventCancelled", "OSPopupEnd"} << 1;
    QTest::addRow("deleting an existing event") << true << "delete"
                                                << QStringList{"OSPopupStart", "EventDeleted", "OSPopupEnd"} << 0;
    QTest::addRow("saving an existing event") << true << "save"
                                              << QStringList{"OSPopupStart", "EventSaved", "OSPopupEnd"} << 1;
}

void tst_CalendarManager::editor()
{
    QFETCH(bool, existing);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    QFETCH(int, eventsAfter);
    grant();
    m_manager->authorize();
    CalendarEvent e = m_manager->buildEvent(tenOClock());
    const QString id = m_manager->addEvent(&e, false);
    m_seen->log.clear();

    if (existing) {
        m_manager->updateEvent(*m_store->event(id));
    } else {
        // An empty text is no failure here: the editor is merely open, and the outcome follows as
        // notices.
        QCOMPARE(m_manager->addEvent(&e), "");
    }
    // The call has returned with the editor still on screen, so nothing but its start may be
    // logged yet. The log is not cleared afterwards, which is why the full lists begin with this
    // line too.
    QCOMPARE(m_seen->log, QStringList{"OSPopupStart"});
    QWidget *editor = m_store->editor();
    QVERIFY(editor && editor->isVisible());
    // Typing adds to the end of the title already filled in, which shows that the editor was
    // loaded with the event and lets the saved one be recognised below.
    QTest::keyClicks(editor->findChild<QLineEdit *>("title"), " (edited)");
    QTest::mouseClick(editor->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(m_seen->log, expected);
    // A window of one day either side of the start covers both the stored event and the new one.
    const auto all = m_store->events(tenOClock().addDays(-1), tenOClock().addDays(1));
    QVERIFY(all.ok());
    QCOMPARE(all->size(), eventsAfter);
    if (button == "save")
        QCOMPARE(all->last().title, e.title + " (edited)");
}

// Two managers share one store and both are authorized, so the second would hear the outcome if
// the store sent it to everybody.
void tst_CalendarManager::editorOutcomeReachesOnlyItsOpener()
{
    grant();
    m_manager->authorize();
    CalendarManager other(nullptr, m_store.get());
    Recorder otherSeen;
    otherSeen.listen(other);
    other.authorize();
    m_seen->log.clear();
    otherSeen.log.clear();

    CalendarEvent e = m_manager->buildEvent(tenOClock());
    QCOMPARE(m_manager->addEvent(&e), "");
    QTest::mouseClick(m_store->editor()->findChild<QPushButton *>("save"), Qt::LeftButton);
    QCOMPARE(m_seen->log, (QStringList{"OSPopupStart", "EventSaved", "OSPopupEnd"}));
    QVERIFY(otherSeen.log.isEmpty());

    // Opening a second editor closes the first; each opener hears its own.
    m_seen->log.clear();
    QCOMPARE(m_manager->addEvent(&e), "");
    QCOMPARE(other.addEvent(&e), "");
    QCOMPARE(m_seen->log, (QStringList{"OSPopupStart", "EventCancelled", "OSPopupEnd"}));
    QCOMPARE(otherSeen.log, QStringList{"OSPopupStart"});
}

// From 10 March 10:00, with 1 and 2 as the day arguments, the event at 08:00 the same day and the
// one on 11 March at 22:00 are returned. Those on 8 March and 13 March are left out.
void tst_CalendarManager::eventsOfTheComingDays()
{
    grant();
    const QDateTime now = tenOClock();
    for (const auto &[title, hours] : {std::pair{"two days ago", -48}, {"this morning", -2}, {"in 36 hours", 36},
                                       {"in three days", 72}}) {
        CalendarEvent e = m_manager->buildEvent(now.addSecs(hours * 3600));
        e.title = title;
        QVERIFY(!m_manager->addEvent(&e, false).isEmpty());
    }
    QStringList titles;
    for (const auto &e : m_manager->getEvents(1, 2, now))
        titles << e.title;
    QCOMPARE(titles, (QStringList{"this morning", "in 36 hours"}));
    // No test adds a calendar, so the single one found is the store's default.
    QCOMPARE(m_manager->getCalendars().size(), 1);
    QCOMPARE(m_manager->getCalendars().first().id, CalendarStore::kDefaultCalendarId);
}

// The editor is a real widget that gets key and mouse events, which calls for a full QApplication.
QTEST_MAIN(tst_CalendarManager)
#include "tst_CalendarManager.moc"
