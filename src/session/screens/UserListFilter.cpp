/*
 * Reduces the raw participant list to the entries to show, then turns those into row texts.
 */
#include "UserListFilter.h"

#include "session/ValueRules.h"

namespace kv3::views {

bool UserListFilter::passes(const amf::Value &entry, bool canShowGuests)
{
    // The host flag as the server sends flags (true, 1 or "1").
    return canShowGuests || session::flagValue(entry[u"host"]);
}

QList<amf::Value> UserListFilter::visible(const QList<amf::Value> &users, bool canShowGuests)
{
    QList<amf::Value> shown;
    for (const amf::Value &entry : users) {
        // An entry that is not a record is dropped even while guests are shown.
        if (entry.isRecord() && passes(entry, canShowGuests))
            shown.append(entry);
    }
    return shown;
}

QStringList UserListFilter::labels(const QList<amf::Value> &visibleUsers)
{
    QStringList rows;
    rows.reserve(visibleUsers.size());
    // Nothing is skipped here, so row i belongs to entry i of the list passed in.
    for (const amf::Value &entry : visibleUsers)
        rows << entry[u"label"].toString();
    return rows;
}

} // namespace kv3::views
