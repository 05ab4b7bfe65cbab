#pragma once
// Date helpers: formatting with mask texts, reading the web service's UTC date
// texts, the current date's parts, and calendar arithmetic (weekday
// occurrences, daylight-saving rules of four regions, adding and differencing).
//
// "Local" means the device's time zone (deviceZone()). Every helper that works
// on a given date keeps that date's own zone, so results do not depend on the
// machine running them when the caller passes dates with an explicit zone.
// Helpers that read the device clock take an optional `now`; an invalid one
// means the current moment.
//
// Mask texts: runs of Y, M, D, E, A, J, H, K, L, N, S, Q are fields (the run
// length selects digits or names); every other character is copied as it is.
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <functional>

namespace shell {

class DateUtils {
public:
    static constexpr qint64 kSecond = 1000;
    static constexpr qint64 kMinute = 60 * kSecond;
    static constexpr qint64 kHour = 60 * kMinute;
    static constexpr qint64 kDay = 24 * kHour;
    static constexpr qint64 kWeek = 7 * kDay;

    // Display texts: month names are the "myResources" texts MeetingHost3064
    // (January) to MeetingHost3075, the daylight-saving regions' labels and
    // tooltips MeetingAdmin2331 to MeetingAdmin2340. The application object
    // installs its bundle here; a key it lacks (an empty text, or the key
    // itself) shows the built-in English text. Null: English throughout.
    using ResourceLookup = std::function<QString(const QString &bundle, const QString &key)>;
    static void setResources(ResourceLookup lookup);

    // The device's zone; tests pin it so nothing depends on the machine's.
    static QTimeZone deviceZone();
    static void setDeviceZone(const QTimeZone &zone); // an invalid zone restores the system's
    static QDateTime now(); // the current moment in deviceZone()

    // Formatting.
    static QString format(const QDateTime &date, const QString &mask);
    static QString formatDate(const QDateTime &date, const QString &mask = QStringLiteral("MM/DD/YYYY"));
    static QString formatTime(const QDateTime &date, const QString &mask = QStringLiteral("L:NN A"));
    static QString formatDateTime(const QDateTime &date, const QString &dateMask = QStringLiteral("MM/DD/YYYY"),
                                  const QString &timeMask = QStringLiteral("L:NN A"));

    // Server date texts ("Y-M-D h:m:s", UTC) to the form the date-text reader takes.
    // A null or empty text gives "0000/00/00 00:00:00" and the zone.
    static QString toAS3Date(const QString &text = QString(), const QString &zone = QStringLiteral("UTC-0000"));
    // "Y-M-D h:m:s -05:00" style texts: the last word is the zone offset.
    static QString toAS3DateFromVBDate(const QString &text);
    // The date-text reader: "Y/M/D h:m:s" followed by "UTC" or "GMT" with an
    // optional sign and four digits (hours and minutes, a ":" between them is
    // accepted). Gives the moment in UTC, or an error for anything else,
    // including the server's empty date.
    static base::Expected<QDateTime> parseDateText(const QString &text);

    // The current date (device clock and zone).
    static int currentYear(const QDateTime &now = {});
    static int currentMonthID(const QDateTime &now = {}); // 0..11
    static int currentDate(const QDateTime &now = {});
    static QString currentMonth(const QDateTime &now = {});
    static QString currentDay(const QDateTime &now = {});
    // Minutes to add to local time to get UTC (positive west of UTC).
    static int myTZOffset(const QDateTime &now = {});
    // The zone word of the time-of-day text, "GMT-0500" style.
    static QString myTZString(const QDateTime &now = {});

    // Names.
    static QStringList monthNames();
    static QString getMonthNameByID(int id);
    static int getMonthIDByName(const QString &name);
    static QString getDayNameByID(int id);
    static int getDayIDByName(const QString &name);
    static QStringList getHours(bool twelveHour = true);
    // The daylight-saving regions offered to the user: records label, tooltip, data.
    static amf::Value dstRegionData();

    // Calendar helpers.
    static int dayOfWeek(const QDateTime &date); // 0 = Sunday
    static int daysInMonth(const QDateTime &date);
    // One record {date, dayID, day} per day of the month.
    static amf::Value getFullMonthDetails(const QDateTime &date, bool lastDayFirst = true);
    static int totalDayOfWeekInMonth(const QString &dayName, const QDateTime &date);
    // The n-th (from 1) named weekday of the date's month at midnight in the
    // date's zone; -1, 0 or an n beyond the count give the last one. An
    // unknown day name gives an invalid date.
    static QDateTime dayOfWeekIterationOfMonth(int n, const QString &dayName, const QDateTime &date);
    static int getCalendarWeeksInMonth(const QDateTime &date);
    // The date's UTC fields as a date in its own zone.
    static QDateTime toUTCDate(const QDateTime &date);
    // "Y-M-D h:m:s" read in the device zone, minus `offsetMinutes`.
    static QDateTime getDisplayDate(const QString &text, int offsetMinutes);
    // Zone offset in minutes (sign of myTZOffset) of a "UTC+hh:mm" text;
    // the device's offset when the text holds no "UTC".
    static int getOffsetFromMeetTZ(const QString &zoneText, const QDateTime &now = {});

    // Daylight saving in "UK", "USA", "AUS", "NZ" (other texts follow "USA").
    // The rule's day and hour are read in the given date's zone; an hour that
    // zone skips (its own spring-forward) reads as the hour after.
    static bool isDSTActive(const QDateTime &date, const QString &region = QStringLiteral("USA"));
    static QDateTime DSTStart(const QDateTime &date, const QString &region = QStringLiteral("USA"));
    static QDateTime DSTEnd(const QDateTime &date, const QString &region = QStringLiteral("USA"));

    // A proposed meeting start: record {hour, min} ("J:NN") or {hour, min, period}.
    static amf::Value newMeetScheduleTime(const QString &mask = QStringLiteral("J:NN"), const QDateTime &now = {});

    // Units: "fullYear", "month", "date", "hours", "minutes", "seconds",
    // "milliseconds", "week". The amount goes onto the named wall-clock field
    // and the calendar carries over (12:00 plus 24 hours is 12:00 the next day
    // across a daylight-saving change; a sum on a skipped time moves forward
    // by the gap). dateDiff counts the same way, so it is the inverse.
    static QDateTime dateAdd(const QString &unit, qint64 amount, const QDateTime &date);
    static qint64 dateDiff(const QString &unit, const QDateTime &from, const QDateTime &to);

private:
    static QDateTime orNow(const QDateTime &now);
};

} // namespace shell
