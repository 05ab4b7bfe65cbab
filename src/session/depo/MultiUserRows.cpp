/*
 * Turns participant records into rows with a mark each and reads the marked ids back as one
 * comma-joined text. markEditors() takes the same format that selectedList() gives, so a selection
 * can make the round trip.
 */
#include "MultiUserRows.h"

namespace brevaxis::components {

void MultiUserRows::buildDataSet(const QList<amf::Value> &entries, const QStringList &preselected, const Lookup &lookup)
{
    for (const amf::Value &entry : entries) {
        const QString id = entry[u"data"].toString();
        if (lookup) {
            // An id without a record keeps its row; only a record naming the server client drops
            // it.
            if (const std::optional<amf::Value> record = lookup(id);
                record && record->get(u"Browser").toString() == SERVER_CLIENT)
                continue;
        }
        m_rows.append({entry[u"label"].toString(), id, preselected.contains(id)});
    }
}

void MultiUserRows::markEditors(const QString &editorsList)
{
    // With "12,,7" the ids are "12" and "7", so a row "1" stays unmarked. Marks are only added
    // here; rows not listed keep theirs.
    const QStringList ids = editorsList.split(u',', Qt::SkipEmptyParts);
    for (Row &row : m_rows) {
        if (ids.contains(row.data))
            row.marked = true;
    }
}

bool MultiUserRows::toggle(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    m_rows[row].marked = !m_rows[row].marked;
    return true;
}

QString MultiUserRows::selectedList() const
{
    QStringList ids;
    for (const Row &row : m_rows) {
        if (row.marked)
            ids << row.data;
    }
    return ids.join(u',');
}

int MultiUserRows::lastMarkedRow() const
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (m_rows[i].marked)
            return i;
    }
    return -1;
}

} // namespace brevaxis::components
