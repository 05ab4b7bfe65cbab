#pragma once
// One entry of a shared object's sync notice.
#include "amf/AmfValue.h"

#include <QString>

namespace rtmp {

struct SyncChange {
    enum class Code {
        Change,  // "change": another client (or the server) changed the slot
        Success, // "success": our own write was accepted
        Reject,  // "reject": our own write was refused; the slot keeps the server's value
        Clear,   // "clear": the whole object was reset (first sync, or a version gap)
        Delete,  // "delete": the slot was removed
    };
    Code code = Code::Change;
    QString name;           // slot name; empty for Clear
    amf::Value oldValue;    // the slot's value before the change (Change/Delete)

    static QString codeText(Code c); // "change", "success", ...
    QString toString() const;
    bool operator==(const SyncChange &o) const = default;
};

} // namespace rtmp
