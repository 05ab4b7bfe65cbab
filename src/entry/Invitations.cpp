/*
 * Keeps two lists: all invitation records in date order, and the part of them that matches the
 * search. New rows and new search texts both end in apply(), which rebuilds the shown list from
 * the full one, so a search stays in force when a fresh answer arrives. The calendar export works
 * on one record and touches neither list.
 */
#include "Invitations.h"

#include "shell/services/DateUtils.h"

#include <algorithm>

void Invitations::setRows(const amf::Value &answer)
{
    m_rows.clear();
    for (const amf::Value &row : answer.items())
        if (row.isRecord())
            m_rows.append(row);
    // Stable, so invitations with the same date text keep the server's order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const amf::Value &a, const amf::Value &b) {
        return a.get(u"Meet_ScheduledDateTime").toString() > b.get(u"Meet_ScheduledDateTime").toString();
    });
    apply();
}

void Invitations::setSearch(const QString &text)
{
    // Lowered once here and each name in apply(), so "SMI" finds "Smith".
    m_search = text.toLower();
    apply();
}

void Invitations::apply()
{
    m_shown.clear();
    for (const amf::Value &row : std::as_const(m_rows))
        if (m_search.isEmpty() || row.get(u"Meet_Name").toString().toLower().contains(m_search))
            m_shown.append(row);
}

QString Invitations::link(const amf::Value &invitation)
{
    return QStringLiteral("http://") + invitation.get(u"Acc_Domain").toString() + QStringLiteral("/emaillogin/?dskey=")
           + invitation.get(u"Invite_ClientKey").toString();
}

std::optional<dev::CalendarEvent> Invitations::calendarEntry(const amf::Value &invitation, dev::CalendarEvent base)
{
    const auto start = shell::DateUtils::parseDateText(
        shell::DateUtils::toAS3Date(invitation.get(u"Meet_ScheduledDateTime").toString()));
    if (!start.ok())
        return std::nullopt;
    base.calendarId.clear();
    base.startDate = *start;
    // An event starting at 14:00 ends at 15:00.
    base.endDate = start->addSecs(3600);
    base.location = invitation.get(u"Acc_AccountName").toString();
    base.title = invitation.get(u"Case_Name").toString() + QStringLiteral(" - ") + invitation.get(u"Meet_DepoWitness").toString();
    base.url = link(invitation);
    base.notes = QStringLiteral("In order to join the event, please use the following link: ") + base.url;
    return base;
}
