#pragma once
// The dashboard's invitations: the rows of "getMeetingsByEmail", newest
// scheduled first (the date texts run from year to second, so comparing the
// texts orders them), narrowed by a search on the meeting name in any case;
// and the calendar entry an invitation exports to.
#include "amf/AmfValue.h"
#include "device/CalendarEvent.h"

#include <QList>
#include <QString>

class Invitations {
public:
    // A value that is no list gives no rows; entries that are no records are left out.
    void setRows(const amf::Value &answer);
    void clear() { setRows({}); }
    void setSearch(const QString &text);
    const QList<amf::Value> &shown() const { return m_shown; }
    int sourceCount() const { return int(m_rows.size()); }

    // The entry `base` (the calendar's new entry, with its alarm) becomes for
    // `invitation`: start at Meet_ScheduledDateTime read as UTC, one hour long,
    // the account as location, "case - witness" as title, the e-mail login
    // link and the notes that carry it. Nullopt when the date does not read.
    static std::optional<dev::CalendarEvent> calendarEntry(const amf::Value &invitation, dev::CalendarEvent base);
    static QString link(const amf::Value &invitation);

private:
    void apply();
    QList<amf::Value> m_rows;
    QList<amf::Value> m_shown;
    QString m_search;
};
