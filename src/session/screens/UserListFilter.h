#pragma once
// The participant screen's view of the endpoint's participant list: every
// entry while the meeting shows its guests, only the hosts while it filters
// them; rows keep the server's order and show the entry's label.
#include "amf/AmfValue.h"

#include <QList>
#include <QStringList>

namespace kv3::views {

class UserListFilter {
public:
    // Whether `entry` (a UserListEntry: label, data, host, chatGroupID) is shown.
    static bool passes(const amf::Value &entry, bool canShowGuests);
    // The entries shown, in the list's order.
    static QList<amf::Value> visible(const QList<amf::Value> &users, bool canShowGuests);
    // Their labels, one per row.
    static QStringList labels(const QList<amf::Value> &visibleUsers);
};

} // namespace kv3::views
