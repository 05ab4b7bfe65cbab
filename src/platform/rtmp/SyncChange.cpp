/*
 * Puts a change into words: the code, then the slot name if there is one, then the old value if it
 * is defined. Deleting slot "a" with no old value gives "delete a".
 */
#include "SyncChange.h"

namespace rtmp {

QString SyncChange::codeText(Code c)
{
    switch (c) {
    case Code::Change: return QStringLiteral("change");
    case Code::Success: return QStringLiteral("success");
    case Code::Reject: return QStringLiteral("reject");
    case Code::Clear: return QStringLiteral("clear");
    case Code::Delete: return QStringLiteral("delete");
    }
    // Reached only when `c` holds a number outside the enum.
    return {};
}

QString SyncChange::toString() const
{
    QString s = codeText(code);
    if (!name.isEmpty())
        s += QLatin1Char(' ') + name;
    if (!oldValue.isUndefined())
        s += QStringLiteral(" old=") + oldValue.debugString();
    return s;
}

} // namespace rtmp
