#include "MeetingListing.h"

#include <cmath>

#include "shell/services/DateUtils.h"


namespace entry {

bool MeetingListing::flag(const amf::Value &v)
{
    if (v.isNumber()) {
        const double n = v.toDouble();
        return n != 0 && !std::isnan(n);
    }
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        return ok && n != 0 && !std::isnan(n);
    }
    return false;
}

namespace {

// Reads "Y-M-D h:m:s" (four-digit year, one or two digits for the others,
// blanks around and between date and time) as a UTC time; invalid for
// anything else. By hand: a list of 10,000 meetings reads 10,000 dates.
QDateTime parseUtc(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto blanks = [&] {
        const qsizetype from = i;
        while (i < n && text[i].isSpace())
            ++i;
        return i - from;
    };
    const auto number = [&](int minDigits, int maxDigits, int &out) {
        int digits = 0;
        out = 0;
        while (i < n && digits < maxDigits && text[i].isDigit()) {
            out = out * 10 + text[i].digitValue();
            ++i;
            ++digits;
        }
        return digits >= minDigits && !(i < n && text[i].isDigit());
    };
    const auto expect = [&](char16_t c) { return i < n && text[i] == c ? (++i, true) : false; };
    int y, mo, d, h, mi, sec;
    blanks();
    if (!number(4, 4, y) || !expect(u'-') || !number(1, 2, mo) || !expect(u'-') || !number(1, 2, d) || blanks() == 0
        || !number(1, 2, h) || !expect(u':') || !number(1, 2, mi) || !expect(u':') || !number(1, 2, sec))
        return {};
    blanks();
    if (i != n)
        return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

QDateTime MeetingListing::scheduled(const amf::Value &row)
{
    return scheduled(row, shell::DateUtils::deviceZone());
}

QDateTime MeetingListing::scheduled(const amf::Value &row, const QTimeZone &zone)
{
    const QDateTime utc = parseUtc(row.get(u"Meet_ScheduledDateTime").toString());
    return utc.isValid() ? utc.toTimeZone(zone) : QDateTime();
}

QString MeetingListing::rowLabel(const amf::Value &row)
{
    return rowLabel(row, shell::DateUtils::deviceZone());
}

QString MeetingListing::rowLabel(const amf::Value &row, const QTimeZone &zone)
{
    // A name of another type (null, a record) is no name.
    const amf::Value &field = row.get(u"Meet_Name");
    const QString name = field.isString() || field.isNumber() ? field.toString() : QString();
    const QDateTime utc = parseUtc(row.get(u"Meet_ScheduledDateTime").toString());
    if (!utc.isValid())
        return name;
    // "MMM D YYYY" of the local date; the zone is asked once.
    const QDate local = utc.addSecs(zone.offsetFromUtc(utc)).date();
    QString label;
    label.reserve(name.size() + 16);
    label += name;
    label += QLatin1String(" : ");
    label += QLatin1String(kMonths[local.month() - 1]);
    label += u' ';
    label += QString::number(local.day());
    label += u' ';
    label += QString::number(local.year());
    return label;
}

} // namespace entry
