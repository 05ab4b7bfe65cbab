// Date masks, server date texts, zone offsets and calendar arithmetic. The
// tables build their dates in the device's zone (the system zone, which ctest
// sets through TZ: the test runs once per zone), so daylight-saving gaps of
// the machine's own zone are met; rows that need one zone name it.
#include "shell/services/DateUtils.h"

#include <QTest>
#include <QTimeZone>

using shell::DateUtils;

namespace {
// Needs the system's zone database: an id it does not know gives an invalid QTimeZone.
QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}
// A date in zone `tz`, or in the device's zone when none is named.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, const char *tz = nullptr)
{
    // The system zone is looked up at every call. Clock parts left out are zero, so at(2024, 7, 4)
    // means midnight in that zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), tz ? zone(tz) : QTimeZone::systemTimeZone());
}
// Used for expected instants. QDateTime compares by instant, so a UTC value equals a New York date
// that denotes the same moment, and the zone has to be checked separately where it matters.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return at(y, mo, d, h, mi, 0, 0, "UTC");
}
QByteArray deviceZoneId()
{
    return QTimeZone::systemTimeZoneId();
}
} // namespace

class tst_DateUtils : public QObject {
    Q_OBJECT
private slots:
    // The device zone is static state in DateUtils and would leak into the next test. Qt Test
    // calls this after every function and every table row, and the invalid zone takes back
    // whatever a test had set.
    void cleanup() { DateUtils::setDeviceZone(QTimeZone()); }

    void masks_data();
    void masks();
    void defaultMasks();

    void serverTexts_data();
    void serverTexts();
    void dateTextReader_data();
    void dateTextReader();

    void meetingZoneOffset_data();
    void meetingZoneOffset();
    void deviceZoneFacts();

    void dateDiff_data();
    void dateDiff();
    void dateAddCarriesOver_data();
    void dateAddCarriesOver();
    void dateAddClockFields_data();
    void dateAddClockFields();
    void dateAddIntoTheGap();

    void weekdayOccurrences_data();
    void weekdayOccurrences();
    void calendarWeeks_data();
    void calendarWeeks();
    void fullMonthDetails();

    void dst_data();
    void dst();
    void dstRules_data();
    void dstRules();
    void dstRulesInTheRegionsOwnZone_data();
    void dstRulesInTheRegionsOwnZone();

    void scheduleTime_data();
    void scheduleTime();

    void names();
    void displayTextsFromTheResources();
};

// The sample date has one-digit month, day, hour, minute and second, so a missing or surplus
// padding zero shows at once.
void tst_DateUtils::masks_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    const QDateTime july4 = at(2024, 7, 4, 9, 3, 7, 45);
    QTest::addRow("MMM D YYYY") << july4 << "MMM D YYYY" << "Jul 4 2024";
    QTest::addRow("YYYY_MM_DD") << july4 << "YYYY_MM_DD" << "2024_07_04";
    QTest::addRow("MM/DD/YYYY") << july4 << "MM/DD/YYYY" << "07/04/2024";
    QTest::addRow("two-letter year") << at(2007, 1, 2) << "YY-M-D" << "07-1-2";
    QTest::addRow("one-letter year is two digits") << at(2007, 1, 2) << "Y" << "07";
    // Four-digit 2024 is filled up with zeros to the length of the mask, six characters.
    QTest::addRow("long year is padded") << july4 << "YYYYYY" << "002024";
    QTest::addRow("full month name") << july4 << "MMMM" << "July";
    // One or two letters give the weekday as a number counted from Sunday = 0, so Thursday is 4 or
    // 04. Three letters give the short name and four the full one.
    QTest::addRow("weekday forms") << july4 << "E EE EEE EEEE" << "4 04 Thu Thursday";
    QTest::addRow("Sunday is 0") << at(2024, 7, 7) << "E" << "0";
    QTest::addRow("milliseconds") << july4 << "SS.QQQ" << "07.045";
    QTest::addRow("other text copied") << july4 << "x: DD, z! MM" << "x: 04, z! 07";
    // Four letters write the hour, and they differ at midnight and noon. J runs 0 to 23 and L 1 to
    // 12, so five past midnight is 00:05 or 12:05; H runs 1 to 24 and K 0 to 11, so midnight is 24
    // and noon 00.
    QTest::addRow("midnight JJ:NN:SS") << at(2024, 1, 1, 0, 5, 9) << "JJ:NN:SS" << "00:05:09";
    QTest::addRow("midnight L:NN A") << at(2024, 1, 1, 0, 5, 9) << "L:NN A" << "12:05 AM";
    QTest::addRow("afternoon L:NN A") << at(2024, 1, 1, 13, 5) << "L:NN A" << "1:05 PM";
    QTest::addRow("noon L A") << at(2024, 1, 1, 12, 0) << "L AA" << "12 PM";
    QTest::addRow("midnight H is 24") << at(2024, 1, 1, 0, 0) << "HH" << "24";
    QTest::addRow("K is 0..11") << at(2024, 1, 1, 12, 0) << "KK" << "00";
    // In UTC this moment is 03:30 on 5 July, so any conversion before formatting would change both
    // the day and the hour.
    QTest::addRow("fields in the date's own zone") << at(2024, 7, 4, 23, 30, 0, 0, "America/New_York") << "MM/DD JJ:NN" << "07/04 23:30";
}

void tst_DateUtils::masks()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(DateUtils::format(date, mask), expected);
}

// The combined form is the date form and the time form joined by one blank.
void tst_DateUtils::defaultMasks()
{
    const QDateTime d = at(2024, 7, 4, 13, 5);
    QCOMPARE(DateUtils::formatDate(d), QStringLiteral("07/04/2024"));
    QCOMPARE(DateUtils::formatTime(d), QStringLiteral("1:05 PM"));
    QCOMPARE(DateUtils::formatDateTime(d), QStringLiteral("07/04/2024 1:05 PM"));
}

// The flag chooses between the two converters. A null and an empty text are separate rows because
// QString tells them apart, yet both must give the all-zero date.
void tst_DateUtils::serverTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("vb");
    QTest::addColumn<QString>("expected");
    QTest::addRow("server text") << "2024-05-06 13:45:00" << false << "2024/05/06 13:45:00 UTC-0000";
    QTest::addRow("absent") << QString() << false << "0000/00/00 00:00:00 UTC-0000";
    QTest::addRow("empty") << "" << false << "0000/00/00 00:00:00 UTC-0000";
    // The zone loses its colon and gets GMT in front, so -05:00 becomes GMT-0500. Without a zone
    // the result ends in UTC-0000, as from the other converter.
    QTest::addRow("vb with zone") << "2024-05-06 13:45:00 -05:00" << true << "2024/05/06 13:45:00 GMT-0500";
    QTest::addRow("vb half-hour zone") << "2024-05-06 13:45:00 +05:30" << true << "2024/05/06 13:45:00 GMT+0530";
    QTest::addRow("vb without zone") << "2024-05-06 13:45:00" << true << "2024/05/06 13:45:00 UTC-0000";
}

void tst_DateUtils::serverTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, vb);
    QFETCH(QString, expected);
    QCOMPARE(vb ? DateUtils::toAS3DateFromVBDate(text) : DateUtils::toAS3Date(text), expected);
}

// The reader takes the form that the converters above produce: slashes in the date and a zone at
// the end.
void tst_DateUtils::dateTextReader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("utc"); // invalid: the reader refuses it
    QTest::addRow("UTC-0000") << "2024/05/06 13:45:00 UTC-0000" << utc(2024, 5, 6, 13, 45);
    // The offset is subtracted to reach UTC: 13:45 less minus five hours is 18:45. In the next row
    // 13:45 less 5:30 is 08:15, which would be 08:45 if the minutes were dropped.
    QTest::addRow("GMT-0500 is five hours behind") << "2024/05/06 13:45:00 GMT-0500" << utc(2024, 5, 6, 18, 45);
    QTest::addRow("GMT+0530 keeps its minutes") << "2024/05/06 13:45:00 GMT+0530" << utc(2024, 5, 6, 8, 15);
    QTest::addRow("plain UTC") << "2024/05/06 13:45:00 UTC" << utc(2024, 5, 6, 13, 45);
    // The converters write this for a missing date, so the reader has to refuse it rather than
    // return some real day.
    QTest::addRow("server's empty date") << "0000/00/00 00:00:00 UTC-0000" << QDateTime();
    QTest::addRow("no zone") << "2024/05/06 13:45:00" << QDateTime();
    QTest::addRow("dashes") << "2024-05-06 13:45:00 UTC" << QDateTime();
    // The shape is right but the day does not exist. It is refused, not carried over into March as
    // date arithmetic does.
    QTest::addRow("31 February") << "2024/02/31 10:00:00 UTC" << QDateTime();
    QTest::addRow("hour 25") << "2024/02/01 25:00:00 UTC" << QDateTime();
    QTest::addRow("garbage") << "tomorrow" << QDateTime();
}

void tst_DateUtils::dateTextReader()
{
    QFETCH(QString, text);
    // Inside this function the name hides the helper utc(), so the helper cannot be called here.
    QFETCH(QDateTime, utc);
    const auto read = DateUtils::parseDateText(text);
    // An invalid expected date stands for a refusal, so its validity decides which of the two
    // checks below applies. A refusal has to quote the text it was given.
    QCOMPARE(read.ok(), utc.isValid());
    if (utc.isValid())
        QCOMPARE(read.value(), utc);
    else
        QVERIFY(read.error().contains(text));
}

// The result is in minutes and has the opposite sign of the text: it is what must be added to
// local time to reach UTC. UTC-05:00 gives 5 * 60 = 300.
void tst_DateUtils::meetingZoneOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::addRow("UTC-05:00") << "UTC-05:00" << 300;
    QTest::addRow("UTC+05:30 keeps minutes") << "UTC+05:30" << -330;
    // The sign covers the minutes as well: 3 * 60 + 30 = 210. Applying it to the hours alone would
    // give 180 - 30 = 150.
    QTest::addRow("UTC-03:30 keeps minutes") << "UTC-03:30" << 210;
    QTest::addRow("in a longer text") << "(UTC+01:00) Amsterdam, Berlin" << -60;
    QTest::addRow("no colon") << "UTC+0545" << -345;
    // The bare word counts as offset zero. A text without it, as in the next two rows, falls back
    // to the device's offset.
    QTest::addRow("plain UTC") << "UTC" << 0;
    QTest::addRow("no UTC: device offset") << "Eastern Time" << -330;
    QTest::addRow("absent: device offset") << QString() << -330;
}

void tst_DateUtils::meetingZoneOffset()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // Kolkata keeps the same offset all year, so the fallback of -330 holds on whatever day the
    // test runs.
    DateUtils::setDeviceZone(zone("Asia/Kolkata"));
    QCOMPARE(DateUtils::getOffsetFromMeetTZ(text), expected);
}

// The device is set to New York so that results taken from the device can be told from those taken
// from the date passed in.
void tst_DateUtils::deviceZoneFacts()
{
    DateUtils::setDeviceZone(zone("America/New_York"));
    // The offset is that of the given date, not of today: 300 minutes in January and 240 in July,
    // when clocks are an hour ahead.
    QCOMPARE(DateUtils::myTZOffset(at(2024, 1, 15, 12, 0, 0, 0, "America/New_York")), 300);
    QCOMPARE(DateUtils::myTZOffset(at(2024, 7, 15, 12, 0, 0, 0, "America/New_York")), 240);
    QCOMPARE(DateUtils::myTZString(at(2024, 1, 15, 12, 0, 0, 0, "America/New_York")), QStringLiteral("GMT-0500"));
    // The text follows the date's own zone even though the device is in New York.
    QCOMPARE(DateUtils::myTZString(at(2024, 1, 15, 12, 0, 0, 0, "Asia/Kolkata")), QStringLiteral("GMT+0530"));
    QCOMPARE(DateUtils::now().timeZone(), zone("America/New_York"));

    // This is 03:00 UTC on Sunday 10 March. Reading the parts in UTC would give 10 and Sunday
    // instead of 9 and Saturday.
    const QDateTime d = at(2024, 3, 9, 22, 0, 0, 0, "America/New_York");
    QCOMPARE(DateUtils::currentYear(d), 2024);
    // Months are numbered from 0, so March is 2, while the day of the month counts from 1.
    QCOMPARE(DateUtils::currentMonthID(d), 2);
    QCOMPARE(DateUtils::currentDate(d), 9);
    QCOMPARE(DateUtils::currentMonth(d), QStringLiteral("March"));
    QCOMPARE(DateUtils::currentDay(d), QStringLiteral("Saturday"));

    // The server form read as device-local time, minus the offset.
    QCOMPARE(DateUtils::getDisplayDate(QStringLiteral("2024-01-15 10:00:00"), 60),
             at(2024, 1, 15, 9, 0, 0, 0, "America/New_York"));
    // Unreadable text gives an invalid date, so callers must check before using the result.
    QVERIFY(!DateUtils::getDisplayDate(QStringLiteral("nonsense"), 0).isValid());
    // UTC fields as a date of the same zone.
    QCOMPARE(DateUtils::toUTCDate(at(2024, 1, 15, 22, 0, 0, 0, "America/New_York")),
             at(2024, 1, 16, 3, 0, 0, 0, "America/New_York"));
}

// Month and year differences count completed units. From 15 March to 10 March next year is 12
// calendar months, less one because the day has not been reached, so 11 months and no full year.
void tst_DateUtils::dateDiff_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<qint64>("expected");
    QTest::addRow("month: Mar 15 to Mar 10 next year") << "month" << at(2023, 3, 15) << at(2024, 3, 10) << qint64(11);
    QTest::addRow("fullYear: Mar 15 to Mar 10 next year") << "fullYear" << at(2023, 3, 15) << at(2024, 3, 10) << qint64(0);
    // January to March of the next year is 14 months, less one as day 10 comes before day 15. In
    // the next row day 20 is past 15, so the 10 months stand.
    QTest::addRow("month: Jan 15 to Mar 10 next year") << "month" << at(2023, 1, 15) << at(2024, 3, 10) << qint64(13);
    QTest::addRow("month: Mar 15 to Jan 20 next year") << "month" << at(2023, 3, 15) << at(2024, 1, 20) << qint64(10);
    QTest::addRow("month: backwards is negative") << "month" << at(2024, 3, 10) << at(2023, 1, 15) << qint64(-13);
    QTest::addRow("month: same day a year on") << "month" << at(2023, 3, 15) << at(2024, 3, 15) << qint64(12);
    // Nearly two years back gives -1, since months and years round towards zero. The clock units
    // round down instead, as the row with minutes shows.
    QTest::addRow("fullYear: backwards") << "fullYear" << at(2024, 3, 10) << at(2022, 3, 15) << qint64(-1);
    // One of these days has 23 hours, so the elapsed time is 455 hours. Dividing that by 24 would
    // give 18; counting by calendar days gives 19.
    QTest::addRow("days across spring-forward count whole") << "date"
        << at(2024, 3, 1, 0, 0, 0, 0, "America/New_York") << at(2024, 3, 20, 0, 0, 0, 0, "America/New_York") << qint64(19);
    // Just 23 hours really pass, but the difference is taken between clock readings, noon to noon.
    QTest::addRow("hours across spring-forward") << "hours"
        << at(2024, 3, 9, 12, 0, 0, 0, "America/New_York") << at(2024, 3, 10, 12, 0, 0, 0, "America/New_York") << qint64(24);
    // Thirty seconds backwards is -0.5 minutes, which rounds down to -1 and not to 0.
    QTest::addRow("minutes round down towards minus infinity") << "minutes" << at(2024, 1, 1, 0, 0, 30) << at(2024, 1, 1, 0, 0, 0) << qint64(-1);
    QTest::addRow("week") << "week" << at(2024, 1, 1) << at(2024, 1, 15) << qint64(2);
    QTest::addRow("milliseconds") << "milliseconds" << at(2024, 1, 1) << at(2024, 1, 1, 0, 0, 1, 5) << qint64(1005);
    QTest::addRow("unknown unit") << "fortnight" << at(2024, 1, 1) << at(2024, 6, 1) << qint64(0);
}

void tst_DateUtils::dateDiff()
{
    QFETCH(QString, unit);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(qint64, expected);
    QCOMPARE(DateUtils::dateDiff(unit, from, to), expected);
}

// A day the target month lacks runs on into the next month. 31 January plus a month is 31
// February: with 29 days that is 2 March, with 28 days 3 March.
void tst_DateUtils::dateAddCarriesOver_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDateTime>("expected");
    QTest::addRow("31 Jan + 1 month, leap year") << "month" << 1 << at(2024, 1, 31) << at(2024, 3, 2);
    QTest::addRow("31 Jan + 1 month") << "month" << 1 << at(2023, 1, 31) << at(2023, 3, 3);
    QTest::addRow("month back over a year") << "month" << -2 << at(2024, 1, 15) << at(2023, 11, 15);
    // 2025 has no 29 February, so the extra day becomes 1 March.
    QTest::addRow("29 Feb + 1 year") << "fullYear" << 1 << at(2024, 2, 29) << at(2025, 3, 1);
    QTest::addRow("week") << "week" << 2 << at(2024, 12, 25) << at(2025, 1, 8);
    QTest::addRow("hours") << "hours" << 30 << at(2024, 1, 1) << at(2024, 1, 2, 6);
    // An unknown unit hands back the date as it was, just as the difference for an unknown unit is
    // 0.
    QTest::addRow("unknown unit unchanged") << "decade" << 3 << at(2024, 1, 1) << at(2024, 1, 1);
}

void tst_DateUtils::dateAddCarriesOver()
{
    QFETCH(QString, unit);
    QFETCH(int, amount);
    QFETCH(QDateTime, date);
    QFETCH(QDateTime, expected);
    QCOMPARE(DateUtils::dateAdd(unit, amount, date), expected);
}

// The expected day and time are kept apart and carry no zone, so the same rows hold in whichever
// zone the test runs. The dates sit on changes in several regions, so that a run in one of those
// zones crosses its own.
void tst_DateUtils::dateAddClockFields_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    // The amount goes onto the clock field, whatever daylight saving does.
    QTest::addRow("24 hours over US spring-forward") << "hours" << qint64(24) << at(2024, 3, 9, 12) << QDate(2024, 3, 10) << QTime(12, 0);
    // In a US zone 25 hours really pass here, yet noon must stay noon.
    QTest::addRow("24 hours over US fall-back") << "hours" << qint64(24) << at(2024, 11, 2, 12) << QDate(2024, 11, 3) << QTime(12, 0);
    QTest::addRow("24 hours over UK spring-forward") << "hours" << qint64(24) << at(2024, 3, 30, 12) << QDate(2024, 3, 31) << QTime(12, 0);
    QTest::addRow("24 hours over AUS spring-forward") << "hours" << qint64(24) << at(2024, 10, 5, 12) << QDate(2024, 10, 6) << QTime(12, 0);
    QTest::addRow("1440 minutes over NZ start") << "minutes" << qint64(1440) << at(2024, 9, 28, 12) << QDate(2024, 9, 29) << QTime(12, 0);
    QTest::addRow("86400 seconds over UK end") << "seconds" << qint64(86400) << at(2024, 10, 26, 12) << QDate(2024, 10, 27) << QTime(12, 0);
    // One millisecond carries through seconds, minutes and hours into the day.
    QTest::addRow("a millisecond into the next day") << "milliseconds" << qint64(1) << at(2024, 1, 1, 23, 59, 59, 999)
                                                     << QDate(2024, 1, 2) << QTime(0, 0);
    QTest::addRow("hours back over midnight") << "hours" << qint64(-8) << at(2024, 3, 10, 6) << QDate(2024, 3, 9) << QTime(22, 0);
    QTest::addRow("30 hours") << "hours" << qint64(30) << at(2024, 1, 1) << QDate(2024, 1, 2) << QTime(6, 0);
}

void tst_DateUtils::dateAddClockFields()
{
    QFETCH(QString, unit);
    QFETCH(qint64, amount);
    QFETCH(QDateTime, date);
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    const QDateTime got = DateUtils::dateAdd(unit, amount, date);
    QCOMPARE(got.date(), day);
    QCOMPARE(got.time(), time);
    // Day and time alone would also match in a wrong zone, so the zone is compared too.
    QCOMPARE(got.timeZone(), date.timeZone());
    // Differencing is the inverse.
    QCOMPARE(DateUtils::dateDiff(unit, date, got), amount);
    // Checked in both directions, since rounding down could make one of them differ by one if the
    // sum were not exact.
    QCOMPARE(DateUtils::dateDiff(unit, got, date), -amount);
}

void tst_DateUtils::dateAddIntoTheGap()
{
    // A sum that lands on a skipped clock time moves forward by the gap.
    const char *ny = "America/New_York";
    // 01:30 plus an hour is 02:30, which New York skips that night. It becomes 03:30 EDT, which is
    // 07:30 UTC.
    QCOMPARE(DateUtils::dateAdd("hours", 1, at(2024, 3, 10, 1, 30, 0, 0, ny)), utc(2024, 3, 10, 7, 30));
    QCOMPARE(DateUtils::dateAdd("date", 1, at(2024, 3, 9, 2, 30, 0, 0, ny)), utc(2024, 3, 10, 7, 30));
    // Adding days or months can hit the same gap: 10 March 02:15 becomes 03:15 EDT, 07:15 UTC.
    QCOMPARE(DateUtils::dateAdd("month", 1, at(2024, 2, 10, 2, 15, 0, 0, ny)), utc(2024, 3, 10, 7, 15));
    // The sum passes over the gap without landing in it, so nothing is shifted and 12:00 EDT is
    // 16:00 UTC.
    QCOMPARE(DateUtils::dateAdd("hours", 24, at(2024, 3, 9, 12, 0, 0, 0, ny)), utc(2024, 3, 10, 16)); // 12:00 EDT
}

// Covers both functions with one table: n picks an occurrence of the weekday, and count is how
// many the month has. The date passed in only selects the month.
void tst_DateUtils::weekdayOccurrences_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QDateTime>("month");
    QTest::addColumn<QDate>("expected"); // invalid for an unknown day
    QTest::addColumn<int>("count");
    // February 2023 has four Sundays (5, 12, 19, 26).
    QTest::addRow("first Sunday") << 1 << "Sunday" << at(2023, 2, 14) << QDate(2023, 2, 5) << 4;
    // There is no fifth Sunday, so the fourth, 26 February, is given. The next row reaches the
    // same day through -1 and a name in lower case.
    QTest::addRow("n beyond count gives the last") << 5 << "Sunday" << at(2023, 2, 14) << QDate(2023, 2, 26) << 4;
    QTest::addRow("-1 gives the last") << -1 << "sunday" << at(2023, 2, 1) << QDate(2023, 2, 26) << 4;
    // The first of the month must itself count as the first occurrence and not be skipped for the
    // 8th.
    QTest::addRow("month starting on the day") << 1 << "Wednesday" << at(2023, 2, 1) << QDate(2023, 2, 1) << 4;
    // 1 March 2024 is a Friday, so the Fridays are 1, 8, 15, 22 and 29.
    QTest::addRow("five Fridays") << 5 << "Friday" << at(2024, 3, 1) << QDate(2024, 3, 29) << 5;
    QTest::addRow("unknown day") << 1 << "Funday" << at(2024, 3, 1) << QDate() << 0;
}

void tst_DateUtils::weekdayOccurrences()
{
    QFETCH(int, n);
    QFETCH(QString, day);
    QFETCH(QDateTime, month);
    QFETCH(QDate, expected);
    QFETCH(int, count);
    const QDateTime got = DateUtils::dayOfWeekIterationOfMonth(n, day, month);
    // For an unknown day both sides are null dates, which compare equal, so that row needs no
    // branch of its own.
    QCOMPARE(got.date(), expected);
    if (expected.isValid()) {
        // The result is midnight in the zone of the date passed in; an invalid result has no time
        // or zone worth comparing.
        QCOMPARE(got.time(), QTime(0, 0));
        QCOMPARE(got.timeZone(), month.timeZone());
    }
    QCOMPARE(DateUtils::totalDayOfWeekInMonth(day, month), count);
}

// Counts the rows of a month sheet whose weeks begin on Sunday: the blank days before the 1st plus
// the days of the month, divided by 7 and rounded up. March 2024 gives (5 + 31) / 7, so 6 rows;
// January gives (1 + 31) / 7, so 5.
void tst_DateUtils::calendarWeeks_data()
{
    QTest::addColumn<QDateTime>("month");
    QTest::addColumn<int>("weeks");
    QTest::addRow("Feb 2015 starts on Sunday, 28 days") << at(2015, 2, 10) << 4;
    QTest::addRow("Mar 2024 starts on Friday") << at(2024, 3, 10) << 6;
    QTest::addRow("Jun 2024 starts on Saturday, 30 days") << at(2024, 6, 10) << 6;
    QTest::addRow("Jan 2024 starts on Monday") << at(2024, 1, 10) << 5;
}

void tst_DateUtils::calendarWeeks()
{
    QFETCH(QDateTime, month);
    QFETCH(int, weeks);
    QCOMPARE(DateUtils::getCalendarWeeksInMonth(month), weeks);
}

// By default the list runs from the last day to the first, so entry 0 is the 29th and entry 28 the
// 1st. Passing false turns it round.
void tst_DateUtils::fullMonthDetails()
{
    const amf::Value down = DateUtils::getFullMonthDetails(at(2024, 2, 10));
    QCOMPARE(down.size(), 29);
    QCOMPARE(down.at(0)["date"].toInt(), 29);
    QCOMPARE(down.at(0)["day"].toString(), QStringLiteral("Thursday"));
    QCOMPARE(down.at(28)["date"].toInt(), 1);
    QCOMPARE(down.at(28)["dayID"].toInt(), 4);
    const amf::Value up = DateUtils::getFullMonthDetails(at(2024, 2, 10), false);
    QCOMPARE(up.at(0)["date"].toInt(), 1);
    QCOMPARE(up.at(28)["date"].toInt(), 29);
}

// In the two southern regions daylight saving spans the new year, so within one year it is active
// before the end in April and after the start in spring. In the northern ones it is active between
// start and end.
void tst_DateUtils::dst_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("active");
    QTest::addRow("mid-January AUS") << at(2024, 1, 15, 12) << "AUS" << true;
    QTest::addRow("mid-January NZ") << at(2024, 1, 15, 12) << "NZ" << true;
    QTest::addRow("mid-January USA") << at(2024, 1, 15, 12) << "USA" << false;
    QTest::addRow("mid-January UK") << at(2024, 1, 15, 12) << "UK" << false;
    QTest::addRow("February UK") << at(2024, 2, 10, 12) << "UK" << false;
    QTest::addRow("July USA") << at(2024, 7, 15, 12) << "USA" << true;
    QTest::addRow("July AUS") << at(2024, 7, 15, 12) << "AUS" << false;
    QTest::addRow("December AUS") << at(2024, 12, 15, 12) << "AUS" << true;
    QTest::addRow("December NZ") << at(2024, 12, 15, 12) << "NZ" << true;
    // Any name that is not known is treated as USA, but an empty one means no daylight saving at
    // all.
    QTest::addRow("unknown region follows USA") << at(2024, 7, 15, 12) << "Mars" << true;
    QTest::addRow("no region") << at(2024, 7, 15, 12) << "" << false;
    QTest::addRow("a minute before USA start") << at(2024, 3, 10, 1, 59) << "USA" << false;
    // The row avoids 02:00 to 03:00, which a device in a US zone skips that night; from 03:00 on
    // every such clock is past the change.
    QTest::addRow("an hour after USA start") << at(2024, 3, 10, 4) << "USA" << true;
    QTest::addRow("an hour after USA end") << at(2024, 11, 3, 3) << "USA" << false;
    QTest::addRow("two hours after UK start") << at(2024, 3, 31, 3) << "UK" << true;
    QTest::addRow("an hour before AUS end") << at(2024, 4, 7, 1) << "AUS" << true;
    QTest::addRow("an hour after AUS end") << at(2024, 4, 7, 3) << "AUS" << false;
}

void tst_DateUtils::dst()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, region);
    QFETCH(bool, active);
    // Guards the table itself: a row that fell into a gap of the zone the test runs in should show
    // up here and not as a wrong answer from DateUtils.
    QVERIFY(date.isValid());
    QCOMPARE(DateUtils::isDSTActive(date, region), active);
}

namespace {
// The hour a rule's start shows on the device's clock: the rule's hour, or
// the first hour after the change when the device's zone skips it (its own
// spring-forward at that very moment).
int startHourOnTheDevice(const QString &region, int ruleHour)
{
    const QByteArray z = deviceZoneId();
    // Mirrors the rule that any region other than the three named follows USA, so "EU" is shifted
    // on a US device too.
    const bool usa = region != "UK" && region != "AUS" && region != "NZ";
    if ((usa && (z == "America/New_York" || z == "America/Chicago")) || (region == "AUS" && z == "Australia/Sydney")
        || (region == "NZ" && z == "Pacific/Auckland"))
        return ruleHour + 1;
    // The UK rule starts at 01:00, so skipping that hour also amounts to one hour more.
    if (region == "UK" && z == "Europe/London")
        return 2;
    return ruleHour;
}
} // namespace

// Gives days and hours as the rule states them. The test function adjusts the start hour for the
// device, so these rows hold in any zone it runs in.
void tst_DateUtils::dstRules_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDate>("startDay");
    QTest::addColumn<int>("startHour");
    QTest::addColumn<QDate>("endDay");
    QTest::addColumn<int>("endHour");
    // 2024: March 31 and October 27 are last Sundays, March 10 the second,
    // April 7, October 6 and November 3 first ones, September 29 the last.
    QTest::addRow("UK: last Sundays of March and October, 01:00") << "UK" << QDate(2024, 3, 31) << 1 << QDate(2024, 10, 27) << 1;
    QTest::addRow("USA: second Sunday of March, first of November") << "USA" << QDate(2024, 3, 10) << 2 << QDate(2024, 11, 3) << 2;
    // The end lies before the start because both are taken from the same calendar year, not from
    // one season.
    QTest::addRow("AUS: first Sundays of October and April") << "AUS" << QDate(2024, 10, 6) << 2 << QDate(2024, 4, 7) << 2;
    QTest::addRow("NZ: last Sunday of September, first of April at 03:00") << "NZ" << QDate(2024, 9, 29) << 2 << QDate(2024, 4, 7) << 3;
    QTest::addRow("any other text follows USA") << "EU" << QDate(2024, 3, 10) << 2 << QDate(2024, 11, 3) << 2;
}

void tst_DateUtils::dstRules()
{
    QFETCH(QString, region);
    QFETCH(QDate, startDay);
    QFETCH(int, startHour);
    QFETCH(QDate, endDay);
    QFETCH(int, endHour);
    // Just the year and the zone of this date matter; an afternoon in June shows that neither the
    // day nor the time gets into the results.
    const QDateTime someDay = at(2024, 6, 18, 15, 20);
    const QDateTime start = DateUtils::DSTStart(someDay, region);
    const QDateTime end = DateUtils::DSTEnd(someDay, region);
    // The test runs once per zone, so a failure has to name the zone it happened in.
    QVERIFY2(start.isValid(), qPrintable(deviceZoneId()));
    QVERIFY(end.isValid());
    QCOMPARE(start.timeZone(), someDay.timeZone());
    QCOMPARE(start.date(), startDay);
    QCOMPARE(start.time(), QTime(startHourOnTheDevice(region, startHour), 0));
    QCOMPARE(end.date(), endDay);
    QCOMPARE(end.time(), QTime(endHour, 0));
    // The bounds themselves are outside (both comparisons are strict).
    QVERIFY(!DateUtils::isDSTActive(start, region));
    // One second inside either bound is already active. This holds for the southern regions too,
    // where the end comes first in the year.
    QVERIFY(DateUtils::isDSTActive(start.addSecs(1), region));
    QVERIFY(!DateUtils::isDSTActive(end, region));
    QVERIFY(DateUtils::isDSTActive(end.addSecs(-1), region));
}

// Gives the start as a UTC instant, because the clock reading alone would not show which offset
// was used. In New York 02:00 EST is 02:00 + 5 = 07:00 UTC; in Chicago, one hour further west, it
// is 08:00.
void tst_DateUtils::dstRulesInTheRegionsOwnZone_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QDateTime>("start"); // as an instant
    QTest::addColumn<bool>("active");
    // Each zone's own start hour is the one its clocks skip: it reads as the
    // hour after, in daylight time.
    QTest::addRow("New York, USA: 02:00 EST is 03:00 EDT")
        << at(2024, 1, 15, 12, 0, 0, 0, "America/New_York") << "USA" << utc(2024, 3, 10, 7) << false;
    QTest::addRow("Chicago, USA") << at(2024, 1, 15, 12, 0, 0, 0, "America/Chicago") << "USA" << utc(2024, 3, 10, 8) << false;
    QTest::addRow("London, UK in February: 01:00 GMT is 02:00 BST")
        << at(2024, 2, 10, 12, 0, 0, 0, "Europe/London") << "UK" << utc(2024, 3, 31, 1) << false;
    // 02:00 on 6 October at UTC+10 is 16:00 UTC on the day before. Auckland, at UTC+12, gets 14:00
    // UTC on 28 September in the same way.
    QTest::addRow("Sydney, AUS in December: 02:00 AEST is 03:00 AEDT")
        << at(2024, 12, 15, 12, 0, 0, 0, "Australia/Sydney") << "AUS" << utc(2024, 10, 5, 16) << true;
    QTest::addRow("Auckland, NZ in December: 02:00 NZST is 03:00 NZDT")
        << at(2024, 12, 15, 12, 0, 0, 0, "Pacific/Auckland") << "NZ" << utc(2024, 9, 28, 14) << true;
    // The rule's hour is read on the clock of the date's zone, not of the region: 02:00 on 10
    // March at UTC+5:30 is 20:30 UTC on 9 March.
    QTest::addRow("Kolkata has no gap: USA start at 02:00 IST")
        << at(2024, 1, 15, 12, 0, 0, 0, "Asia/Kolkata") << "USA" << utc(2024, 3, 9, 20, 30) << false;
}

void tst_DateUtils::dstRulesInTheRegionsOwnZone()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, region);
    QFETCH(QDateTime, start);
    QFETCH(bool, active);
    const QDateTime got = DateUtils::DSTStart(date, region);
    QVERIFY(got.isValid());
    QCOMPARE(got, start);
    // The comparison above looks at the instant alone and would pass for a result in UTC.
    QCOMPARE(got.timeZone(), date.timeZone());
    QCOMPARE(DateUtils::isDSTActive(date, region), active);
}

// Minutes are rounded up to the next multiple of five and can carry into the hour: 23:58 becomes
// 24:00, shown as 00. Seconds are ignored, so 10:00:59 stays 10:00.
void tst_DateUtils::scheduleTime_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("min");
    QTest::addColumn<int>("period"); // -1: no period
    QTest::addRow("23:58 rolls to midnight") << "J:NN" << QTime(23, 58, 40) << "00" << ":00" << -1;
    QTest::addRow("10:01") << "J:NN" << QTime(10, 1) << "10" << ":05" << -1;
    QTest::addRow("exact multiple stays") << "J:NN" << QTime(10, 0, 59) << "10" << ":00" << -1;
    // 13:56 becomes 14:00, shown as 2 without a leading zero. The period is 1 after noon and 0
    // before it, and the minute text brings its own colon.
    QTest::addRow("12-hour afternoon") << "L:NN A" << QTime(13, 56) << "2" << ":00" << 1;
    QTest::addRow("12-hour noon") << "L:NN A" << QTime(12, 10) << "12" << ":10" << 1;
    QTest::addRow("12-hour after midnight") << "L:NN A" << QTime(0, 7) << "12" << ":10" << 0;
}

void tst_DateUtils::scheduleTime()
{
    QFETCH(QString, mask);
    QFETCH(QTime, now);
    QFETCH(QString, hour);
    QFETCH(QString, min);
    QFETCH(int, period);
    // The moment is built in UTC, so no clock change can interfere with the rounding.
    const amf::Value r = DateUtils::newMeetScheduleTime(mask, QDateTime(QDate(2024, 5, 6), now, zone("UTC")));
    QCOMPARE(r["hour"].toString(), hour);
    QCOMPARE(r["min"].toString(), min);
    // With a 24-hour mask the key is absent altogether, not set to some neutral value.
    QCOMPARE(r.contains(u"period"), period >= 0);
    if (period >= 0)
        QCOMPARE(r["period"].toInt(), period);
}

// Month and day numbers start at 0, so 12 and 7 are the first beyond the end. They yield a fixed
// text instead of an error, whereas an unknown name yields -1.
void tst_DateUtils::names()
{
    QCOMPARE(DateUtils::getMonthNameByID(12), QStringLiteral("invalid month id"));
    QCOMPARE(DateUtils::getMonthNameByID(-1), QStringLiteral("invalid month id"));
    QCOMPARE(DateUtils::getMonthNameByID(0), QStringLiteral("January"));
    QCOMPARE(DateUtils::getDayIDByName(QStringLiteral("FRIDAY")), 5);
    // Names are matched in full; case is ignored, but a short form is not accepted.
    QCOMPARE(DateUtils::getDayIDByName(QStringLiteral("Fri")), -1);
    QCOMPARE(DateUtils::getMonthIDByName(QStringLiteral("deCEMber")), 11);
    QCOMPARE(DateUtils::getDayNameByID(7), QStringLiteral("invalid day id"));
    QCOMPARE(DateUtils::getHours(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // The 24-hour list is padded to two digits and starts at 00, while the 12-hour list above has
    // neither padding nor a zero.
    QCOMPARE(DateUtils::getHours(false).first(), QStringLiteral("00"));
    QCOMPARE(DateUtils::getHours(false).last(), QStringLiteral("23"));
    const amf::Value regions = DateUtils::dstRegionData();
    QCOMPARE(regions.size(), 5);
    QStringList data;
    for (const amf::Value &r : regions.items())
        data << r["data"].toString();
    // The empty entry comes first and matches the empty region that switches daylight saving off.
    QCOMPARE(data, QStringList({"", "UK", "USA", "AUS", "NZ"}));
}

void tst_DateUtils::displayTextsFromTheResources()
{
    // Holds just a few keys. The others make value() return an empty text, so both kinds of
    // missing translation, an empty text and the key itself, are met below.
    const QHash<QString, QString> bundle{{"MeetingHost3064", "Janvier"}, {"MeetingHost3075", "Décembre"},
                                         {"MeetingHost3065", "MeetingHost3065"}, // a missing key comes back as itself
                                         {"MeetingAdmin2333", "Royaume-Uni"}, {"MeetingAdmin2340", "Nouvelle-Zélande (été)"}};
    QStringList asked;
    // The function captures the local variables by reference, so it must be removed again before
    // this test returns.
    DateUtils::setResources([&](const QString &b, const QString &key) {
        asked << b;
        return bundle.value(key);
    });
    const QStringList months = DateUtils::monthNames();
    QCOMPARE(months.first(), QStringLiteral("Janvier"));
    // Its lookup came back as the key itself, which counts as missing, so the English name is
    // used.
    QCOMPARE(months.at(1), QStringLiteral("February"));
    QCOMPARE(months.last(), QStringLiteral("Décembre"));
    QCOMPARE(DateUtils::currentMonth(at(2024, 1, 9)), QStringLiteral("Janvier"));
    // Masks and names read back stay English.
    QCOMPARE(DateUtils::format(at(2024, 1, 9), "MMMM"), QStringLiteral("January"));
    // Reading a name back works on the English names, so a translated month is unknown even while
    // the resources are set.
    QCOMPARE(DateUtils::getMonthIDByName("Janvier"), -1);
    const amf::Value regions = DateUtils::dstRegionData();
    QCOMPARE(regions.at(1)["label"].toString(), QStringLiteral("Royaume-Uni"));
    // The label is translated but the region code is not, since the daylight-saving functions
    // compare against it.
    QCOMPARE(regions.at(1)["data"].toString(), QStringLiteral("UK"));
    QCOMPARE(regions.at(4)["tooltip"].toString(), QStringLiteral("Nouvelle-Zélande (été)"));
    QVERIFY(!regions.at(0)["label"].toString().isEmpty());
    asked.removeDuplicates();
    QCOMPARE(asked, QStringList{"myResources"}); // every text from the one bundle
    // The cleanup between tests resets the device zone and not the resources, so this is done by
    // hand; the last check shows that the names are English again.
    DateUtils::setResources(nullptr);
    QCOMPARE(DateUtils::getMonthNameByID(0), QStringLiteral("January"));
}

// Nothing here needs a window, so the test runs on a plain core application.
QTEST_GUILESS_MAIN(tst_DateUtils)
#include "tst_DateUtils.moc"
