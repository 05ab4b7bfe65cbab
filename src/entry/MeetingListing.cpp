#include "MeetingListing.h"

#include "shell/services/DateUtils.h"

#include <QRegularExpression>

namespace entry {

bool MeetingListing::flag(const amf::Value &v)
{
    if (v.isNumber())
        return v.toDouble() != 0;
    if (v.isBool())
        return v.toBool();
    if (v.isString()) {
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        return ok && n != 0;
    }
    return false;
}

QDateTime MeetingListing::scheduled(const amf::Value &row)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s+(\d{1,2}):(\d{1,2}):(\d{1,2})\s*$)"));
    const QRegularExpressionMatch m = shape.match(row.get(u"Meet_ScheduledDateTime").toString());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc()).toTimeZone(shell::DateUtils::deviceZone());
}

QString MeetingListing::rowLabel(const amf::Value &row)
{
    // A name of another type (null, a record) is no name.
    const amf::Value &field = row.get(u"Meet_Name");
    const QString name = field.isString() || field.isNumber() ? field.toString() : QString();
    const QDateTime when = scheduled(row);
    if (!when.isValid())
        return name;
    return name + QStringLiteral(" : ") + shell::DateUtils::formatDate(when, QStringLiteral("MMM D YYYY"));
}

} // namespace entry
