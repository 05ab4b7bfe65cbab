#pragma once
// One meeting as the meeting search answers it ("appFindMeetingsByDomain"):
// the reading rules for its flags and the label of its row in the meeting
// list. Rows travel whole; only the fields read here are looked at.
#include "amf/AmfValue.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace entry {

struct MeetingListing {
    // On when the value, taken as a number, is a number other than 0; an
    // absent field, an empty text or a text that is no number is off.
    static bool flag(const amf::Value &v);
    // "Meet_ScheduledDateTime" ("Y-M-D h:m:s", UTC) in the device zone;
    // invalid when the text is missing or malformed.
    // The server's "Y-M-D h:m:s" (four-digit year, one or two digits for the
    // others, blanks around and between) as a UTC moment; invalid otherwise.
    static QDateTime serverDate(QStringView text);
    static QDateTime scheduled(const amf::Value &row);
    static QDateTime scheduled(const amf::Value &row, const QTimeZone &zone);
    // The list row's label: the name, " : " and the local date as "MMM D YYYY"
    // (just the name when the date is unreadable); a name that is neither a
    // text nor a number counts as empty.
    static QString rowLabel(const amf::Value &row);
    // The same in `zone` (a long list asks for the device zone once).
    static QString rowLabel(const amf::Value &row, const QTimeZone &zone);
};

} // namespace entry
