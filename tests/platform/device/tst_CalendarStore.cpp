/*
 * Tests the calendar store against real .ics files in a temporary folder: access permission,
 * adding, changing, moving and removing events, range queries, damaged or odd input, and the
 * editor window. Qt Test calls init() before each test function and each data row, so a test
 * starts with an empty folder and a store that has no permission yet. Tests that need to work with
 * events call grant() first. Several then open a second store on the same folder, or read the
 * file's bytes, to check what reached the disk and not what the first store holds in memory.
 */
#include "device/CalendarStore.h"
#include "device/ICalendarFile.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using dev::CalendarEvent;
using dev::CalendarStore;
using Access = CalendarStore::Access;
using Result = CalendarStore::EditorResult;

namespace {
// The tests' times lie in March 2026 and are in UTC, so the expected texts ending in Z do not
// depend on the time zone of the machine.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc());
}

// With no calendar given, calendarId stays empty and the store files the event under "default", as
// the round-trip test checks.
CalendarEvent makeEvent(const QString &title, const QDateTime &start, const QDateTime &end, const QString &calendar = {})
{
    CalendarEvent e;
    e.title = title;
    e.startDate = start;
    e.endDate = end;
    e.calendarId = calendar;
    return e;
}

// A file that cannot be opened reads as empty, so a comparison with expected content fails instead
// of crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the order of the events, so comparing titles checks the sorting as well as the selection.
QStringList titles(const QList<CalendarEvent> &events)
{
    QStringList t;
    for (const auto &e : events)
        t << e.title;
    return t;
}
} // namespace

class tst_CalendarStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void access_data();
    void access();
    void eventsRoundTripThroughTheFiles();
    void eventsInARange_data();
    void eventsInARange();
    void unreadableFileIsNeverOverwritten();
    void outOfRangeTimeKeepsTheFileReadable();
    void awkwardTextsKeepTheFileReadable();
    void controlCharactersAreDropped_data();
    void controlCharactersAreDropped();
    void calendarIdsCannotLeaveTheFolder();
    void movingToAnotherCalendar_data();
    void movingToAnotherCalendar();
    void editor_data();
    void editor();

private:
    // Declared before m_store and so destroyed after it: at the end the folder outlives the store
    // that works in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CalendarStore> m_store;
    // Writes an empty calendar straight to disk, past the store. The tests need it because the
    // store refuses to move an event to a calendar that does not exist. The file's base name is
    // the calendar's id, "work"; "Work" is its title.
    bool addWorkCalendar() const
    {
        QFile work(m_dir->filePath("work.ics"));
        return work.open(QIODevice::WriteOnly) && work.write(dev::ICalendarFile::write({{"work", "Work"}, {}}).value()) > 0;
    }
    // The prompt answers at once, inside requestAccess(), so the caller can use the store on the
    // next line without waiting.
    void grant()
    {
        m_store->setAccessPrompt([](auto answer) { answer(true); });
        m_store->requestAccess();
    }
};

void tst_CalendarStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<CalendarStore>(m_dir->path());
}

// The rows cover both states from which the user can still be asked: never asked, and Explain.
void tst_CalendarStore::access_data()
{
    QTest::addColumn<Access>("before");
    QTest::addColumn<bool>("userGrants");
    QTest::addColumn<Access>("after");
    QTest::addRow("the user grants access") << Access::NotDetermined << true << Access::Authorized;
    QTest::addRow("the user refuses access") << Access::NotDetermined << false << Access::Denied;
    QTest::addRow("asked again after an explanation") << Access::Explain << true << Access::Authorized;
}

// The prompt only stores its callback in pending, so the test decides when the user "answers" and
// can look at the state in between.
void tst_CalendarStore::access()
{
    QFETCH(Access, before);
    QFETCH(bool, userGrants);
    QFETCH(Access, after);
    QCOMPARE(m_store->access(), Access::NotDetermined);
    m_store->setAccess(before);
    // Adding is refused in either starting state, before the user has answered.
    QVERIFY(!m_store->add(makeEvent("x", at(1, 10), at(1, 11))).ok());

    std::function<void(bool)> pending;
    m_store->setAccessPrompt([&](std::function<void(bool)> answer) { pending = std::move(answer); });
    // Created after setAccess(before), so that the change made as preparation is not counted.
    QSignalSpy changed(m_store.get(), &CalendarStore::accessChanged);
    m_store->requestAccess();
    m_store->requestAccess(); // asking twice before the answer changes nothing
    QVERIFY(pending);
    QCOMPARE(changed.size(), 0); // the answer comes later
    pending(userGrants);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<Access>(), after);
    // Adding works exactly when the user granted access.
    QCOMPARE(m_store->add(makeEvent("x", at(1, 10), at(1, 11))).ok(), userGrants);

    // Kept across runs.
    CalendarStore again(m_dir->path());
    QCOMPARE(again.access(), after);
    // Restricted is announced as a second change, and even listing the calendars then fails.
    m_store->setAccess(Access::Restricted);
    QCOMPARE(changed.size(), 2);
    QVERIFY(!m_store->calendars().ok());
}

// Follows one event through add, read-back by another store, update and removal.
void tst_CalendarStore::eventsRoundTripThroughTheFiles()
{
    grant();
    CalendarEvent e = makeEvent("Deposition of J. Doe", at(10, 14), at(10, 15, 30));
    // Quotes, commas, semicolons and the line break in the notes are the characters that iCalendar
    // text has to escape or treat specially, so a mistake in escaping shows up as a changed field.
    e.location = "Room 4, \"North\"; Floor 2";
    e.url = "tellarion:acme.example/Join/k=123,x";
    e.notes = "Bring exhibits.\nTwo lines, with commas";
    e.alarms = {-300, -3600};
    const auto id = m_store->add(e);
    QVERIFY2(id.ok(), qPrintable(id.ok() ? QString() : id.error()));

    // What is on disk is iCalendar that libical reads back field for field.
    const QByteArray file = readAll(m_dir->filePath("default.ics"));
    QVERIFY(file.startsWith("BEGIN:VCALENDAR"));
    // The alarm of -300 seconds is written as a duration: five minutes before the start, -PT5M.
    QVERIFY(file.contains("TRIGGER:-PT5M"));
    // This store is never granted access itself. It can read because the first store's permission
    // is kept in the folder.
    CalendarStore other(m_dir->path());
    const auto back = other.event(*id);
    QVERIFY(back);
    // Fills in what the store assigned on adding, the id, the calendar and the text forms of the
    // times, so that the whole events can be compared through toString().
    e.id = *id;
    e.calendarId = "default";
    e.startText = "2026-03-10T14:00:00Z";
    e.endText = "2026-03-10T15:30:00Z";
    QCOMPARE(back->toString(), e.toString());

    // Starts from the event as read back, so the id and calendar that update() needs to find it
    // are kept.
    CalendarEvent changed = *back;
    changed.title = "Moved";
    changed.startDate = at(11, 9);
    changed.endDate = at(11, 10);
    changed.alarms = {};
    QVERIFY(m_store->update(changed).ok());
    QCOMPARE(m_store->event(*id)->title, "Moved");
    // An emptied alarm list must remove the old alarms, not leave them as they were.
    QVERIFY(m_store->event(*id)->alarms.isEmpty());
    QVERIFY(m_store->remove(*id).ok());
    QVERIFY(!m_store->event(*id));
    // Removing an id that is already gone is an error, not a silent success.
    QVERIFY(!m_store->remove(*id).ok());
}

void tst_CalendarStore::eventsInARange_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QStringList>("expected");
    // On day 5 "early" runs 9:00 to 10:00 and "late" 16:00 to 17:00. "work" is on day 6 and so
    // outside this range.
    QTest::addRow("a day holds its events in start order") << at(5, 0) << at(5, 23) << "" << QStringList{"early", "late"};
    // The range 9:30 to 9:45 lies wholly inside "early", which starts before it and ends after it.
    // Overlap counts, not containment.
    QTest::addRow("an event overlapping the start counts") << at(5, 9, 30) << at(5, 9, 45) << "" << QStringList{"early"};
    QTest::addRow("one calendar only") << at(1, 0) << at(28, 0) << "work" << QStringList{"work"};
    QTest::addRow("all calendars") << at(1, 0) << at(28, 0) << "" << QStringList{"early", "late", "work"};
    QTest::addRow("nothing in the range") << at(20, 0) << at(21, 0) << "" << QStringList{};
}

void tst_CalendarStore::eventsInARange()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, calendar);
    QFETCH(QStringList, expected);
    grant();
    QVERIFY(addWorkCalendar());
    // "late" is added before "early" on purpose: the expected order then comes from sorting by
    // start, not from the order of adding.
    QVERIFY(m_store->add(makeEvent("late", at(5, 16), at(5, 17))).ok());
    QVERIFY(m_store->add(makeEvent("early", at(5, 9), at(5, 10))).ok());
    QVERIFY(m_store->add(makeEvent("work", at(6, 9), at(6, 10), "work")).ok());
    const auto calendars = m_store->calendars();
    QVERIFY(calendars.ok());
    // Two calendars: "default", which came into being with the first add, and "work" from the
    // file. The default one is listed first.
    QCOMPARE(calendars->size(), 2);
    QCOMPARE(calendars->at(1), (dev::CalendarInfo{"work", "Work"}));
    const auto found = m_store->events(from, to, calendar);
    QVERIFY(found.ok());
    QCOMPARE(titles(*found), expected);
}

void tst_CalendarStore::unreadableFileIsNeverOverwritten()
{
    grant();
    // The calendar is opened but never closed, and its second line is no property, so it cannot be
    // parsed.
    const QByteArray garbage = "BEGIN:VCALENDAR\nthis is not\n";
    QFile f(m_dir->filePath("default.ics"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(garbage);
    f.close();
    const auto added = m_store->add(makeEvent("x", at(1, 10), at(1, 11)));
    QVERIFY(!added.ok());
    // The message has to name the calendar, so that the user can tell which file is damaged.
    QVERIFY2(added.error().contains("default"), qPrintable(added.error()));
    // Reading fails too. An empty list would look like a calendar without events.
    QVERIFY(!m_store->events(at(1, 0), at(2, 0)).ok());
    // The bytes must be exactly as before, since the file may still hold data that can be rescued
    // by hand.
    QCOMPARE(readAll(f.fileName()), garbage);
}

// A time with fields out of range (month 40) is not rolled over into a year
// past 9999: the next write would make the whole file unreadable.
void tst_CalendarStore::outOfRangeTimeKeepsTheFileReadable()
{
    grant();
    QFile f(m_dir->filePath("default.ics"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The end date 16014050 has the year 1601, month 40 and day 50. The start is valid, so the
    // event itself is still usable.
    f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\nBEGIN:VEVENT\r\nUID:odd\r\nSUMMARY:Odd\r\n"
            "DTSTART:20260501T090000Z\r\nDTEND:16014050T153001Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    f.close();
    // Adding an unrelated event makes the store read the file and write it again with the odd
    // event in it.
    const auto added = m_store->add(makeEvent("x", at(1, 10), at(1, 11)));
    QVERIFY2(added.ok(), qPrintable(added.ok() ? QString() : added.error()));
    CalendarStore other(m_dir->path());
    other.setAccessPrompt([](auto answer) { answer(true); });
    other.requestAccess();
    const auto back = other.event(QStringLiteral("odd"));
    QVERIFY(back);
    QCOMPARE(back->title, QStringLiteral("Odd"));
    QCOMPARE(back->startText, QStringLiteral("2026-05-01T09:00:00Z"));
    // Either outcome is accepted: no valid end at all, or one whose year still fits in four
    // digits.
    QVERIFY2(!back->endDate.isValid() || back->endDate.date().year() <= 9999, qPrintable(back->endText));
    QVERIFY(other.event(*added));
}

// Texts from a meeting or a typed title with a lone carriage return or only
// blanks: the event is written so that the calendar reads again.
void tst_CalendarStore::awkwardTextsKeepTheFileReadable()
{
    grant();
    // Has both a lone carriage return and a CR LF pair. Each must come back as a single line feed.
    CalendarEvent e = makeEvent("Line one\rline two\r\nthree", at(2, 10), at(2, 11));
    e.location = "   ";
    e.url = "https://example.com/a\r\nb";
    e.notes = " ";
    const auto added = m_store->add(e);
    QVERIFY2(added.ok(), qPrintable(added.ok() ? QString() : added.error()));
    CalendarStore other(m_dir->path());
    other.setAccessPrompt([](auto answer) { answer(true); });
    other.requestAccess();
    const auto back = other.event(*added);
    QVERIFY(back);
    QCOMPARE(back->title, QStringLiteral("Line one\nline two\nthree"));
    // A location of blanks only comes back empty.
    QCOMPARE(back->location, QString());
    // In a URL the line break is removed, not kept as a line feed: "a\r\nb" becomes "ab".
    QCOMPARE(back->url, QStringLiteral("https://example.com/ab"));
}

// A control character in a text value read from a file (the fuzzer's
// "UID:\x08") is dropped on writing, so the written calendar reads again
// with the same events.
void tst_CalendarStore::controlCharactersAreDropped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("summary");
    // An empty expected text means that the field is not checked. Here only the reading back
    // counts, since nothing is left of the UID.
    QTest::addRow("a backspace as the whole UID") << QByteArray("UID:\x08") << "" << "";
    // Only the escape byte goes. The "[31m" after it is printable text and stays.
    QTest::addRow("an escape inside a summary") << QByteArray("SUMMARY:Depo\x1b[31m red") << "" << "Depo[31m red";
    // The bytes C2 85 are U+0085 in UTF-8. The literal is split before "b" because b is a hex
    // digit and would otherwise be read as part of the \x85 escape.
    QTest::addRow("DEL and a C1 control") << QByteArray("SUMMARY:a\x7f\xc2\x85" "b") << "" << "ab";
    QTest::addRow("a tab stays") << QByteArray("SUMMARY:a\tb") << "" << "a\tb";
    QTest::addRow("a bell in a UID") << QByteArray("UID:u-\x07-1") << "u--1" << "";
}

void tst_CalendarStore::controlCharactersAreDropped()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, uid);
    QFETCH(QString, summary);
    // The tested line replaces the UID or the summary, so each row's event lacks at least one of
    // the two and must still parse.
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\n" + line
                            + "\r\nDTSTART:20260501T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto cal = dev::ICalendarFile::parse(text, QStringLiteral("c1"));
    QVERIFY2(cal.ok(), qPrintable(cal.ok() ? QString() : cal.error()));
    QCOMPARE(cal->events.size(), 1);
    const QByteArray written = dev::ICalendarFile::write(*cal).value();
    const auto again = dev::ICalendarFile::parse(written, QStringLiteral("c1"));
    QVERIFY2(again.ok(), written.constData());
    QCOMPARE(again->events.size(), 1);
    if (!uid.isEmpty())
        QCOMPARE(again->events.first().id, uid);
    if (!summary.isEmpty())
        QCOMPARE(again->events.first().title, summary);
    // Looks at the raw bytes from 0x00 to 0x1F. CR and LF are left out because they end the lines
    // of the format, and tab because it is allowed in text. DEL and U+0085 are covered by the
    // summary comparison.
    for (char c = 0; c < 0x20; ++c)
        if (c != '\n' && c != '\r' && c != '\t')
            QVERIFY2(!written.contains(c), written.constData());
}

// Calendar ids become file names, so an id with a path separator or a dot, or one of 65 letters,
// has to be refused for adding and for reading alike.
void tst_CalendarStore::calendarIdsCannotLeaveTheFolder()
{
    grant();
    for (const QString &id : QStringList{"../outside", "a/b", "x.ics", QString(65, u'a')}) {
        QVERIFY2(!m_store->add(makeEvent("x", at(1, 10), at(1, 11), id)).ok(), qPrintable(id));
        QVERIFY(!m_store->events(at(1, 0), at(2, 0), id).ok());
    }
    QVERIFY(!QFile::exists(m_dir->filePath("../outside.ics")));
}

// A row where foundIn equals target expects the move to succeed. In the others the event has to
// stay in "default".
void tst_CalendarStore::movingToAnotherCalendar_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("foundIn"); // where the event is afterwards
    QTest::addRow("to a calendar that exists") << "work" << "work";
    QTest::addRow("to a missing calendar: refused, kept where it was") << "archive" << "default";
    QTest::addRow("to an id that is no calendar id: refused, kept") << "../x" << "default";
}

void tst_CalendarStore::movingToAnotherCalendar()
{
    QFETCH(QString, target);
    QFETCH(QString, foundIn);
    grant();
    QVERIFY(addWorkCalendar());
    const auto id = m_store->add(makeEvent("hearing", at(5, 9), at(5, 10)));
    QVERIFY(id.ok());
    CalendarEvent moved = *m_store->event(*id);
    moved.calendarId = target;
    moved.title = "hearing, moved";
    // The title is changed in the same update, so a refused move also shows whether part of the
    // change was stored.
    QCOMPARE(m_store->update(moved).ok(), foundIn == target);
    const auto back = m_store->event(*id);
    QVERIFY(back);
    QCOMPARE(back->calendarId, foundIn);
    QCOMPARE(back->title, foundIn == target ? "hearing, moved" : "hearing");
    // Looks through all calendars: a move that forgot to remove the old copy would give 2, one
    // that lost the event 0.
    QCOMPARE(m_store->events(at(1, 0), at(28, 0))->size(), 1); // in one calendar only
}

// The column "stored" lists the titles left in the store after the button was clicked.
void tst_CalendarStore::editor_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QStringList>("stored");
    QTest::addRow("saving a new event adds it") << false << "save" << Result::Saved << QStringList{"old", "typed"};
    QTest::addRow("cancelling a new event adds nothing") << false << "cancel" << Result::Cancelled << QStringList{"old"};
    QTest::addRow("saving an existing event changes it") << true << "save" << Result::Saved << QStringList{"typed"};
    QTest::addRow("deleting an existing event removes it") << true << "delete" << Result::Deleted << QStringList{};
}

void tst_CalendarStore::editor()
{
    QFETCH(bool, existing);
    QFETCH(QString, button);
    QFETCH(Result, result);
    QFETCH(QStringList, stored);
    // Without permission the editor does not open, and openEditor() says so by returning false.
    QVERIFY(!m_store->openEditor(makeEvent("x", at(1, 10), at(1, 11)))); // no access yet
    grant();
    const auto oldId = m_store->add(makeEvent("old", at(3, 10), at(3, 11)));
    QVERIFY(oldId.ok());
    // Takes either the stored event, which has an id, or a fresh one without. The new one starts
    // at 12:00, after "old" at 10:00, which gives the expected order "old", "typed".
    CalendarEvent subject = existing ? *m_store->event(*oldId) : makeEvent("new", at(3, 12), at(3, 13));

    QSignalSpy opened(m_store.get(), &CalendarStore::editorOpened);
    QSignalSpy closed(m_store.get(), &CalendarStore::editorClosed);
    QVERIFY(m_store->openEditor(subject));
    QCOMPARE(opened.size(), 1);
    QWidget *editor = m_store->editor();
    QVERIFY(editor && editor->isVisible());
    auto *title = editor->findChild<QLineEdit *>("title");
    title->clear();
    QTest::keyClicks(title, "typed");
    // The buttons are found by object name, so "save", "cancel" and "delete" in the data rows must
    // match the names set in the editor.
    QTest::mouseClick(editor->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed[0][0].value<Result>(), result);
    // For a new event the test has no id to compare with, so only existing ones are checked.
    if (existing)
        QCOMPARE(closed[0][1].toString(), *oldId);
    const auto all = m_store->events(at(1, 0), at(28, 0));
    QVERIFY(all.ok());
    QCOMPARE(titles(*all), stored);
    // The window may go away only once the event loop runs again, so this polls instead of
    // checking once.
    QTRY_VERIFY(!m_store->editor());
}

QTEST_MAIN(tst_CalendarStore)
#include "tst_CalendarStore.moc"
