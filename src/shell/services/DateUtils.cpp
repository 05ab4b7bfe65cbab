/*
 * Formats, parses and calculates with wall-clock dates. A QDateTime brings its own zone, and the
 * calendar arithmetic rebuilds its results in that zone through localAt(), which settles times
 * that daylight saving skips. Two process-wide settings sit behind it: the device zone, used for
 * the present moment and for display texts, and the resource lookup for translated names. The
 * daylight-saving rules build on the nth-weekday search, which in turn builds on dateAdd() and
 * dateDiff(). Month and weekday ids count from 0, with January and Sunday first, whereas QDate
 * counts from 1.
 */
#include "shell/services/DateUtils.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace shell {

namespace {

// Empty means the system's zone, asked for anew on each read. Neither setting is locked, so set
// them while no other thread is reading.
std::optional<QTimeZone> g_zone;
DateUtils::ResourceLookup g_resources;

// Falls back to the English text when there is no lookup, when the lookup gives nothing, or when
// it echoes the key as its answer.
QString resourceText(const QString &key, const char *english)
{
    if (g_resources) {
        const QString text = g_resources(QStringLiteral("myResources"), key);
        if (!text.isEmpty() && text != key)
            return text;
    }
    return QString::fromUtf8(english);
}

// The index is the month id. format() and the name-to-id search read these English names directly,
// without the resources.
const char *const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char *const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The width is a minimum: 7 at width 2 gives "07", while 123 at width 2 stays "123".
QString padded(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// Other characters, lower-case letters included, are copied into the output as they stand.
bool isPatternLetter(QChar c)
{
    return QStringLiteral("YMDEAJHKLNSQ").contains(c);
}

// Minutes west of UTC of a date, the sign that myTZOffset uses.
int minutesWest(const QDateTime &d)
{
    // offsetFromUtc() counts seconds east, so five hours west is -18000 and gives 300.
    return -d.offsetFromUtc() / 60;
}

// C++ division rounds towards zero, which would put negative amounts in the wrong year, week or
// day. Here -13 by 12 gives -1 with a remainder and differing signs, so the result is -2.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A wall-clock time in a zone. A time the zone skips (the hour lost when
// daylight saving starts) is read with the offset in force just before the
// change, so it moves forward by the gap: 02:30 on the US spring-forward day
// is 03:30 daylight time.
QDateTime localAt(const QDate &day, const QTime &time, const QTimeZone &zone)
{
    const QDateTime direct(day, time, zone);
    // Only a skipped time goes on from here; a day or time that does not exist at all stays
    // invalid.
    if (direct.isValid() || !day.isValid() || !time.isValid())
        return direct;
    // The wall-clock numbers are first read as if they were UTC, then moved by the offset of one
    // day earlier. For 02:30 with an offset of -5 hours that is 07:30 UTC, which the zone, by then
    // at -4 hours, shows as 03:30.
    const qint64 asUtc = QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch();
    const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(asUtc - DateUtils::kDay, QTimeZone::utc()));
    return QDateTime::fromMSecsSinceEpoch(asUtc - qint64(before) * 1000, zone);
}

// zoneOf lends only its zone; its date and time are ignored.
QDateTime atMidnight(const QDate &day, const QDateTime &zoneOf)
{
    return localAt(day, QTime(0, 0), zoneOf.timeZone());
}

QDateTime firstOfMonth(const QDateTime &date)
{
    const QDate d = date.date();
    return atMidnight(QDate(d.year(), d.month(), 1), date);
}

// Each half names a month, which Sunday of it, and the wall-clock hour. A Sunday of -1 is the last
// one, because dayOfWeekIterationOfMonth() turns a number below 1 into the last occurrence.
struct DstRule {
    int startMonth, startN, startHour;
    int endMonth, endN, endHour;
};

DstRule ruleFor(const QString &region)
{
    if (region == QLatin1String("UK"))
        return {3, -1, 1, 10, -1, 1};
    if (region == QLatin1String("AUS"))
        return {10, 1, 2, 4, 1, 2};
    if (region == QLatin1String("NZ"))
        return {9, -1, 2, 4, 1, 3};
    return {3, 2, 2, 11, 1, 2}; // USA and everything else
}

// The year and the zone come from `date`. In a zone that itself skips 02:00 on that day, localAt()
// makes the result 03:00.
QDateTime ruleDate(const QDateTime &date, int month, int n, int hour)
{
    const QDateTime first = atMidnight(QDate(date.date().year(), month, 1), date);
    const QDateTime sunday = DateUtils::dayOfWeekIterationOfMonth(n, QStringLiteral("Sunday"), first);
    return localAt(sunday.date(), QTime(hour, 0), date.timeZone());
}

} // namespace

void DateUtils::setResources(ResourceLookup lookup)
{
    // An empty lookup brings the English texts back.
    g_resources = std::move(lookup);
}

QTimeZone DateUtils::deviceZone()
{
    return g_zone ? *g_zone : QTimeZone::systemTimeZone();
}

void DateUtils::setDeviceZone(const QTimeZone &zone)
{
    // An invalid zone is the way to return to the system's zone.
    if (zone.isValid())
        g_zone = zone;
    else
        g_zone.reset();
}

QDateTime DateUtils::now()
{
    return QDateTime::currentDateTime().toTimeZone(deviceZone());
}

// Lets callers pass a fixed moment, while a default-constructed QDateTime stands for the present.
QDateTime DateUtils::orNow(const QDateTime &now)
{
    return now.isValid() ? now : DateUtils::now();
}

// Reads the mask as runs of one repeated letter, where the length of a run chooses the width or
// the form. "YYYY/MM/DD" is three runs with two slashes copied between them.
QString DateUtils::format(const QDateTime &date, const QString &mask)
{
    const QDate d = date.date();
    const QTime t = date.time();
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (!isPatternLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < mask.size() && mask.at(j) == c)
            ++j;
        const int len = int(j - i);
        i = j;
        const int hour = t.hour();
        switch (c.unicode()) {
        case 'Y':
            // For the year 2024, "YY" gives 24, "YYY" and "YYYY" give 2024, and "YYYYY" gives
            // 02024.
            if (len <= 2)
                out += padded(d.year() % 100, 2);
            else if (len <= 4)
                out += QString::number(d.year());
            else
                out += padded(d.year(), len);
            break;
        case 'M': {
            const QString name = QString::fromLatin1(kMonths[d.month() - 1]);
            // For March, "M" gives 3, "MM" 03, "MMM" Mar and a longer run the full name.
            out += len <= 2 ? padded(d.month(), len) : len == 3 ? name.left(3) : name;
            break;
        }
        case 'D':
            out += padded(d.day(), len);
            break;
        case 'E': {
            // QDate numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 to fit kDays.
            const int wd = d.dayOfWeek() % 7;
            const QString name = QString::fromLatin1(kDays[wd]);
            out += len <= 2 ? padded(wd, len) : len == 3 ? name.left(3) : name;
            break;
        }
        case 'A':
            out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        // The four hour letters differ in range: J is 0 to 23, H is 1 to 24, K is 0 to 11 and L is
        // 1 to 12. Midnight is therefore 0, 24, 0 and 12, and 13:00 is 13, 13, 1 and 1.
        case 'J':
            out += padded(hour, len);
            break;
        case 'H':
            out += padded(hour == 0 ? 24 : hour, len);
            break;
        case 'K':
            out += padded(hour % 12, len);
            break;
        case 'L':
            out += padded(hour % 12 == 0 ? 12 : hour % 12, len);
            break;
        case 'N':
            out += padded(t.minute(), len);
            break;
        case 'S':
            out += padded(t.second(), len);
            break;
        case 'Q':
            out += padded(t.msec(), len);
            break;
        }
    }
    return out;
}

QString DateUtils::formatDate(const QDateTime &date, const QString &mask)
{
    return format(date, mask);
}

QString DateUtils::formatTime(const QDateTime &date, const QString &mask)
{
    return format(date, mask);
}

QString DateUtils::formatDateTime(const QDateTime &date, const QString &dateMask, const QString &timeMask)
{
    return format(date, dateMask + QLatin1Char(' ') + timeMask);
}

QString DateUtils::toAS3Date(const QString &text, const QString &zone)
{
    // "2024-03-05 10:00:00" becomes "2024/03/05 10:00:00", the form parseDateText() reads. An
    // empty text becomes a zero date, which parseDateText() refuses because there is no month 0.
    const QString date = text.isEmpty() ? QStringLiteral("0000/00/00 00:00:00") : QString(text).replace(QLatin1Char('-'), QLatin1Char('/'));
    return date + QLatin1Char(' ') + zone;
}

QString DateUtils::toAS3DateFromVBDate(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '));
    // Date and time alone carry no zone word, so the default zone of toAS3Date() applies.
    if (words.size() <= 2)
        return toAS3Date(text);
    // "2024-03-05 10:00:00 -05:00" ends as "2024/03/05 10:00:00 GMT-0500". The zone word is taken
    // off first because toAS3Date() turns each dash of its text into a slash, and the minus sign
    // must survive.
    QString zoneWord = words.takeLast();
    const qsizetype colon = zoneWord.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        zoneWord.remove(colon, 1);
    return toAS3Date(words.join(QLatin1Char(' ')), QStringLiteral("GMT") + zoneWord);
}

base::Expected<QDateTime> DateUtils::parseDateText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})/(\d{1,2})/(\d{1,2})\s+(\d{1,2}):(\d{2}):(\d{2})\s+(?:UTC|GMT)(?:([+-])(\d{2}):?(\d{2}))?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return base::fail(QStringLiteral("date text \"%1\": expected Y/M/D h:m:s followed by UTC or GMT and an offset").arg(text));
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digits only; 2024/02/31 passes it and is refused here.
    if (!day.isValid() || !time.isValid())
        return base::fail(QStringLiteral("date text \"%1\": no such date or time").arg(text));
    int offsetMinutes = 0;
    // Without an offset the text is plain UTC and the offset stays 0.
    if (m.hasCaptured(7)) {
        const int hh = m.captured(8).toInt(), mm = m.captured(9).toInt();
        if (hh > 23 || mm > 59)
            return base::fail(QStringLiteral("date text \"%1\": zone offset out of range").arg(text));
        offsetMinutes = (hh * 60 + mm) * (m.captured(7) == QLatin1String("-") ? -1 : 1);
    }
    // The offset is east of UTC: local = UTC + offset.
    const QDateTime asUtc(day, time, QTimeZone::utc());
    // For 10:00 with GMT-0500 the offset is -300 minutes, so 18000 seconds are added and the
    // result is 15:00. It is returned in UTC, not in the device zone.
    return asUtc.addSecs(-qint64(offsetMinutes) * 60);
}

int DateUtils::currentYear(const QDateTime &now)
{
    return orNow(now).date().year();
}

int DateUtils::currentMonthID(const QDateTime &now)
{
    return orNow(now).date().month() - 1;
}

int DateUtils::currentDate(const QDateTime &now)
{
    return orNow(now).date().day();
}

QString DateUtils::currentMonth(const QDateTime &now)
{
    return getMonthNameByID(currentMonthID(now));
}

// The day name is English, whereas currentMonth() goes through the resources.
QString DateUtils::currentDay(const QDateTime &now)
{
    return getDayNameByID(dayOfWeek(orNow(now)));
}

int DateUtils::myTZOffset(const QDateTime &now)
{
    return minutesWest(orNow(now));
}

QString DateUtils::myTZString(const QDateTime &now)
{
    // The text counts east and myTZOffset() west, so the sign flips: 300 gives "GMT-0500" and -330
    // gives "GMT+0530". The sign is split off before dividing, so that hours and minutes are both
    // positive.
    const int east = -myTZOffset(now);
    const int a = std::abs(east);
    return QStringLiteral("GMT%1%2%3").arg(east < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(padded(a / 60, 2), padded(a % 60, 2));
}

QStringList DateUtils::monthNames()
{
    QStringList names;
    // The keys run on from January at 3064 to December at 3075, in the order of kMonths.
    for (int i = 0; i < 12; ++i)
        names << resourceText(QStringLiteral("MeetingHost%1").arg(3064 + i), kMonths[i]);
    return names;
}

QString DateUtils::getMonthNameByID(int id)
{
    if (id < 0 || id > 11)
        return QStringLiteral("invalid month id");
    return monthNames().at(id);
}

// Compares whole English names, ignoring case; an abbreviation or a translated name gives -1.
int DateUtils::getMonthIDByName(const QString &name)
{
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(kMonths[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString DateUtils::getDayNameByID(int id)
{
    if (id < 0 || id > 6)
        return QStringLiteral("invalid day id");
    return QString::fromLatin1(kDays[id]);
}

int DateUtils::getDayIDByName(const QString &name)
{
    for (int i = 0; i < 7; ++i) {
        if (name.compare(QLatin1String(kDays[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The twelve-hour list is unpadded, "1" to "12"; the other is padded, "00" to "23".
QStringList DateUtils::getHours(bool twelveHour)
{
    QStringList hours;
    if (twelveHour) {
        for (int h = 1; h <= 12; ++h)
            hours << QString::number(h);
    } else {
        for (int h = 0; h < 24; ++h)
            hours << padded(h, 2);
    }
    return hours;
}

amf::Value DateUtils::dstRegionData()
{
    const struct {
        const char *label, *tooltip, *data;
    } rows[] = {
        {"None", "No daylight saving time", ""},
        {"United Kingdom", "Last Sunday of March to last Sunday of October", "UK"},
        {"USA", "Second Sunday of March to first Sunday of November", "USA"},
        {"Australia", "First Sunday of October to first Sunday of April", "AUS"},
        {"New Zealand", "Last Sunday of September to first Sunday of April", "NZ"},
    };
    amf::Value list = amf::Value::list();
    // Each row uses up two keys, label then tooltip: the first takes 2331 and 2332, the last 2339
    // and 2340. Moving or inserting a row shifts the keys of those after it. The data value is the
    // region code that isDSTActive() takes, where an empty one means no daylight saving.
    int key = 2331;
    for (const auto &r : rows) {
        const QString label = resourceText(QStringLiteral("MeetingAdmin%1").arg(key++), r.label);
        const QString tooltip = resourceText(QStringLiteral("MeetingAdmin%1").arg(key++), r.tooltip);
        list.append(amf::Value::record({{QStringLiteral("label"), label}, {QStringLiteral("tooltip"), tooltip}, {QStringLiteral("data"), r.data}}));
    }
    return list;
}

int DateUtils::dayOfWeek(const QDateTime &date)
{
    return date.date().dayOfWeek() % 7;
}

int DateUtils::daysInMonth(const QDateTime &date)
{
    return date.date().daysInMonth();
}

amf::Value DateUtils::getFullMonthDetails(const QDateTime &date, bool lastDayFirst)
{
    amf::Value list = amf::Value::list();
    const QDate first(date.date().year(), date.date().month(), 1);
    const int n = first.daysInMonth();
    for (int k = 0; k < n; ++k) {
        // In a month of 30 days, k = 0 gives 30 when the last day comes first, otherwise 1.
        const int dayNumber = lastDayFirst ? n - k : k + 1;
        const int wd = first.addDays(dayNumber - 1).dayOfWeek() % 7;
        list.append(amf::Value::record({{QStringLiteral("date"), dayNumber}, {QStringLiteral("dayID"), wd}, {QStringLiteral("day"), getDayNameByID(wd)}}));
    }
    return list;
}

// Finds the first such weekday and counts the full weeks from there to the month's last day. March
// 2024 starts on a Friday, so for Sunday the shift is 0 - 5 + 7 = 2, the first is the 3rd, and 28
// days to the 31st give 4 + 1 = 5. An unknown name gives 0.
int DateUtils::totalDayOfWeekInMonth(const QString &dayName, const QDateTime &date)
{
    const int wd = getDayIDByName(dayName);
    if (wd < 0)
        return 0;
    const QDateTime first = firstOfMonth(date);
    int shift = wd - dayOfWeek(first);
    if (shift < 0)
        shift += 7;
    const QDateTime firstOccurrence = dateAdd(QStringLiteral("date"), shift, first);
    const QDateTime lastDay = atMidnight(QDate(first.date().year(), first.date().month(), first.date().daysInMonth()), date);
    // dateDiff() counts wall-clock days, so a month with a 23-hour day does not come out one day
    // short.
    return int(floorDiv(dateDiff(QStringLiteral("date"), firstOccurrence, lastDay), 7)) + 1;
}

QDateTime DateUtils::dayOfWeekIterationOfMonth(int n, const QString &dayName, const QDateTime &date)
{
    const int wd = getDayIDByName(dayName);
    if (wd < 0)
        return {};
    const QDateTime first = firstOfMonth(date);
    int shift = wd - dayOfWeek(first);
    if (shift < 0)
        shift += 7;
    const int count = totalDayOfWeekInMonth(dayName, date);
    // A number out of range means the last occurrence, which the rules with -1 rely on.
    if (n < 1 || n > count)
        n = count;
    // For Sundays in March 2024 the shift is 2: n = 2 adds 9 days and gives the 10th, and -1, now
    // 5, adds 30 and gives the 31st.
    return atMidnight(first.date().addDays(shift + 7 * (n - 1)), date);
}

// Counts the rows of a month sheet whose weeks start on Sunday. March 2024 starts on a Friday, so
// the first row holds 2 days, the other 29 need (29 + 6) / 7 = 5 rows, and the total is 6.
int DateUtils::getCalendarWeeksInMonth(const QDateTime &date)
{
    int days = daysInMonth(date);
    const int firstWd = dayOfWeek(firstOfMonth(date));
    int weeks = 0;
    if (firstWd != 0) {
        weeks = 1;
        days -= 7 - firstWd;
    }
    return weeks + (days + 6) / 7;
}

QDateTime DateUtils::toUTCDate(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    // The result shows the UTC clock but keeps the zone of `date`, so it is a different moment:
    // 10:00 at five hours west becomes 15:00 in that same zone. Use it for display, not for
    // comparing moments.
    return localAt(utc.date(), utc.time(), date.timeZone());
}

QDateTime DateUtils::getDisplayDate(const QString &text, int offsetMinutes)
{
    // The pattern is open at its end, so text after the seconds, such as a fraction, is ignored.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})\s+(\d{1,2}):(\d{2}):(\d{2}))"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDateTime local = localAt(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                                    QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()), deviceZone());
    if (!local.isValid())
        return {};
    // A positive offset moves the time back: 10:00 with 330 gives 04:30.
    return local.addSecs(-qint64(offsetMinutes) * 60);
}

int DateUtils::getOffsetFromMeetTZ(const QString &zoneText, const QDateTime &now)
{
    const qsizetype at = zoneText.indexOf(QLatin1String("UTC"));
    if (at < 0)
        return myTZOffset(now);
    // Hours and minutes both count: "UTC+05:30" is 330 minutes east.
    static const QRegularExpression re(QStringLiteral(R"(^UTC\s*([+-])(\d{1,2})(?::?(\d{2}))?)"));
    // Nine characters are just the length of "UTC+05:30", so text further on is left out.
    const QRegularExpressionMatch m = re.match(zoneText.mid(at, 9));
    if (!m.hasMatch())
        return 0; // plain "UTC"
    const int minutes = m.captured(2).toInt() * 60 + (m.hasCaptured(3) ? m.captured(3).toInt() : 0);
    // The result counts west like myTZOffset(), so "UTC+05:30" gives -330 and "UTC-5" gives 300.
    return m.captured(1) == QLatin1String("+") ? -minutes : minutes;
}

QDateTime DateUtils::DSTStart(const QDateTime &date, const QString &region)
{
    const DstRule r = ruleFor(region);
    return ruleDate(date, r.startMonth, r.startN, r.startHour);
}

QDateTime DateUtils::DSTEnd(const QDateTime &date, const QString &region)
{
    const DstRule r = ruleFor(region);
    return ruleDate(date, r.endMonth, r.endN, r.endHour);
}

bool DateUtils::isDSTActive(const QDateTime &date, const QString &region)
{
    if (region.isEmpty())
        return false;
    const QDateTime start = DSTStart(date, region);
    const QDateTime end = DSTEnd(date, region);
    // When the start comes first, summer lies within the year. Both limits are exclusive.
    if (start < end)
        return start < date && date < end;
    // In the south, summer runs over the new year: for "AUS", January is before the April end and
    // November after the October start, while July is neither.
    return date > start || date < end;
}

amf::Value DateUtils::newMeetScheduleTime(const QString &mask, const QDateTime &now)
{
    const QTime t = orNow(now).time();
    int hour = t.hour();
    // Rounds up to the next five minutes and keeps exact ones: 1 gives 5, 5 stays 5, and 58 gives
    // 60, which is carried into the hour below. Seconds are ignored.
    int minute = (t.minute() + 4) / 5 * 5;
    if (minute == 60) {
        minute = 0;
        // 23:58 becomes 0:00. The record holds no date, so the step to the next day does not show
        // in it.
        hour = (hour + 1) % 24;
    }
    amf::Value out = amf::Value::record();
    const QString min = QLatin1Char(':') + padded(minute, 2);
    // Only this exact mask gives the 24-hour form, which has no "period".
    if (mask == QLatin1String("J:NN")) {
        out.set(QStringLiteral("hour"), padded(hour, 2));
        out.set(QStringLiteral("min"), min);
    } else {
        // 0 becomes 12 and 13 becomes 1; "period" is taken from the 24-hour value, 0 before noon
        // and 1 from noon on.
        const int twelve = hour > 12 ? hour - 12 : hour == 0 ? 12 : hour;
        out.set(QStringLiteral("hour"), QString::number(twelve));
        out.set(QStringLiteral("min"), min);
        out.set(QStringLiteral("period"), hour < 12 ? 0 : 1);
    }
    return out;
}

QDateTime DateUtils::dateAdd(const QString &unit, qint64 amount, const QDateTime &date)
{
    // Calendar fields carry over: 31 January plus one month is 2 or 3 March.
    const QDate d = date.date();
    const QTime t = date.time();
    auto withDate = [&](qint64 y, qint64 m0, qint64 day) {
        // Normalise month overflow into years, then let day overflow run on.
        const qint64 yy = y + floorDiv(m0, 12);
        // m0 counts from 0 and may be negative: January minus one month is -1, floorDiv() gives
        // -1, and the result is month 12 of the year before.
        const int mm = int(m0 - floorDiv(m0, 12) * 12) + 1;
        const QDate base(int(yy), mm, 1);
        // Counting on from the first of the month means that the wanted day need not exist in it.
        // The zone is applied last, to the finished date.
        return localAt(base.addDays(day - 1), t, date.timeZone());
    };
    // Clock fields carry over the same way: the amount goes onto the
    // wall-clock time and the day moves when it passes midnight, so 12:00
    // plus 24 hours is 12:00 the next day even when daylight saving starts
    // in between (dateDiff counts the same way).
    auto withClock = [&](qint64 deltaMs) {
        const qint64 local = d.toJulianDay() * kDay + t.msecsSinceStartOfDay() + deltaMs;
        // Rounding down keeps the time of day positive: 00:30 minus one hour falls on the day
        // before, at 23:30.
        const qint64 day = floorDiv(local, kDay);
        return localAt(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(local - day * kDay)), date.timeZone());
    };
    if (unit == QLatin1String("fullYear"))
        return withDate(d.year() + amount, d.month() - 1, d.day());
    if (unit == QLatin1String("month"))
        return withDate(d.year(), d.month() - 1 + amount, d.day());
    if (unit == QLatin1String("date"))
        return localAt(d.addDays(amount), t, date.timeZone());
    if (unit == QLatin1String("week"))
        return localAt(d.addDays(7 * amount), t, date.timeZone());
    if (unit == QLatin1String("hours"))
        return withClock(amount * kHour);
    if (unit == QLatin1String("minutes"))
        return withClock(amount * kMinute);
    if (unit == QLatin1String("seconds"))
        return withClock(amount * kSecond);
    if (unit == QLatin1String("milliseconds"))
        return withClock(amount);
    // An unknown unit leaves the date unchanged.
    return date;
}

qint64 DateUtils::dateDiff(const QString &unit, const QDateTime &from, const QDateTime &to)
{
    // The second term takes out the change of offset, leaving the wall-clock distance. From noon
    // to noon across a spring change 23 hours pass, and going from 300 to 240 minutes west adds 60
    // minutes, which makes 24 hours.
    const qint64 ms = from.msecsTo(to) + qint64(minutesWest(from) - minutesWest(to)) * kMinute;
    if (unit == QLatin1String("milliseconds"))
        return ms;
    if (unit == QLatin1String("seconds"))
        return floorDiv(ms, kSecond);
    if (unit == QLatin1String("minutes"))
        return floorDiv(ms, kMinute);
    if (unit == QLatin1String("hours"))
        return floorDiv(ms, kHour);
    // Rounded down, not towards zero: from 12:00 to 11:00 on the same day is -1.
    if (unit == QLatin1String("date"))
        return floorDiv(ms, kDay);
    if (unit == QLatin1String("week"))
        return floorDiv(ms, kWeek);
    const QDate f = from.date(), t = to.date();
    const int fMs = from.time().msec(), tMs = to.time().msec();
    if (unit == QLatin1String("fullYear")) {
        qint64 years = t.year() - f.year();
        // Counts completed years and takes one off while the anniversary is still ahead: 15 June
        // 2020 to 14 June 2024 starts at 4 and gives 3. The negative branch mirrors this, so the
        // same dates swapped give -3.
        if (years > 0) {
            if (t.month() < f.month() || (t.month() == f.month() && t.day() < f.day())
                || (t.month() == f.month() && t.day() == f.day() && tMs < fMs))
                --years;
        } else if (years < 0) {
            if (t.month() > f.month() || (t.month() == f.month() && t.day() > f.day())
                || (t.month() == f.month() && t.day() == f.day() && tMs > fMs))
                ++years;
        }
        return years;
    }
    if (unit == QLatin1String("month")) {
        // Swapping the dates makes the distance positive, so this recursion goes one level deep
        // and the steps below handle forward spans only.
        if (ms < 0)
            return -dateDiff(unit, to, from);
        qint64 months = 12 * dateDiff(QStringLiteral("fullYear"), from, to);
        if (f.month() != t.month()) {
            // From 15 November 2023 to 20 February 2024 no full year has passed, so the months are
            // 12 - 11 + 2 = 3. Up to 10 February the day check below takes one off, giving 2.
            months += t.month() <= f.month() ? 12 - f.month() + t.month() : t.month() - f.month();
        } else if (f.year() != t.year() && to.toUTC().date().day() < from.toUTC().date().day()) {
            months += 12;
        }
        if (t.day() < f.day() || (t.day() == f.day() && tMs < fMs))
            --months;
        return months;
    }
    // An unknown unit gives 0, the same as no difference.
    return 0;
}

} // namespace shell
