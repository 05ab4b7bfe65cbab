// libical's code is a module: a process that has read no calendar has not
// mapped libical; the first read loads it and calendars go through it; a
// process that cannot find the module writes nothing and says why.
#include "device/ICalendarFile.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {
// On Linux this file lists the libraries mapped into the process. If it cannot be opened the
// result is empty, and the checks that a library is present fail.
QByteArray mappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

const QByteArray kCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nX-WR-CALNAME:Work\r\nBEGIN:VEVENT\r\n"
                             "UID:e1\r\nSUMMARY:Smith deposition\r\nDTSTART:20260501T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
} // namespace

class TestICalendarModule : public QObject {
    Q_OBJECT
private slots:
    // Has to be the first code in this process to parse a calendar, or the two checks at the start
    // fail. The other test leaves this process alone by running the tool as a child.
    void loadedOnTheFirstCalendar()
    {
        QVERIFY(!mappedFiles().contains("libical.so"));
        QVERIFY(!mappedFiles().contains("libtell_icalendar.so"));
        const auto cal = dev::ICalendarFile::parse(kCalendar, QStringLiteral("work"));
        QVERIFY2(cal.ok(), qPrintable(cal.ok() ? QString() : cal.error()));
        const QByteArray maps = mappedFiles();
        QVERIFY(maps.contains("libtell_icalendar.so"));
        QVERIFY(maps.contains("libical.so"));
        QCOMPARE(cal->info.title, QStringLiteral("Work"));
        QCOMPARE(cal->events.size(), 1);
        QCOMPARE(cal->events.first().title, QStringLiteral("Smith deposition"));
        // The text form has to agree with the parsed date, as both describe the same moment.
        QCOMPARE(cal->events.first().startText, dev::CalendarEvent::textForm(cal->events.first().startDate));
        const auto written = dev::ICalendarFile::write(*cal);
        QVERIFY(written.ok());
        const auto again = dev::ICalendarFile::parse(*written, QStringLiteral("work"));
        QVERIFY(again.ok());
        QCOMPARE(again->events.first().id, QStringLiteral("e1"));
    }

    // Needs a process of its own, because the test before has already loaded the module into this
    // one. The environment variable points the child to a path that does not exist.
    void withoutTheModuleNothingIsWritten()
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TELL_ICALENDAR_MODULE"), QStringLiteral("/nonexistent/libtell_icalendar.so"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(ICALTOOL), {QStringLiteral("write")});
        QVERIFY(tool.waitForStarted());
        tool.write(R"([{"id":"e1","title":"T","start":"2026-05-01T09:00:00Z","end":"2026-05-01T10:00:00Z","alarms":[]}])");
        // Ends the tool's input. Without it the tool would go on waiting for more and the test
        // would run into the timeout.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitCode(), 1);
        // Nothing at all may be printed, not even the start of a calendar, since the output could
        // be replacing a user's file.
        QCOMPARE(tool.readAllStandardOutput(), QByteArray());
        QVERIFY(tool.readAllStandardError().contains("cannot be written"));
    }
};

QTEST_MAIN(TestICalendarModule)
#include "tst_ICalendarModule.moc"
