/*
 * Resolves a reference index to a finished value, or explains the refusal in *problem.
 */
#include "ObjectTable.h"

namespace amf {

const Value *ObjectTable::find(quint32 index, const char *what, QString *problem) const
{
    if (index >= m_values.size()) {
        *problem = QStringLiteral("%1 reference %2 out of range (table has %3)")
                       .arg(QLatin1String(what))
                       .arg(index)
                       .arg(m_values.size());
        return nullptr;
    }
    if (!m_done[index]) {
        *problem = QStringLiteral("%1 reference %2 points to a value still being read (cycles are not supported)")
                       .arg(QLatin1String(what))
                       .arg(index);
        return nullptr;
    }
    // Points into m_values, so it is good only until a later reserve() or add() makes the vector
    // move its storage.
    return &m_values[index];
}

} // namespace amf
