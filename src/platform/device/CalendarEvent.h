#pragma once
// One event of the calendar store. `id` is given by the store; `startText`
// and `endText` are the store's text forms of the start and end (UTC, to the
// second), filled in when the event is read back. Alarms are offsets in
// seconds from the start, negative before it.
#include <QDateTime>
#include <QList>
#include <QString>

namespace dev {

struct CalendarEvent {
    QString id;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    QString location;
    QString url;
    QString notes;
    QString calendarId;
    QList<int> alarms;
    QString startText;
    QString endText;

    // The store's text form of a moment: "yyyy-MM-ddTHH:mm:ssZ".
    static QString textForm(const QDateTime &moment);
    QString toString() const;
    bool operator==(const CalendarEvent &) const = default;
};

struct CalendarInfo {
    QString id;
    QString title;
    bool operator==(const CalendarInfo &) const = default;
};

} // namespace dev
