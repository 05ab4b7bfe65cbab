/*
 * Keeps the transcript rows in one list and wraps each insert, removal and reset in the matching
 * begin and end calls, so attached views stay in step. Each row that comes in takes the next value
 * of a rising counter as its identity. Removal and reset never turn the counter back, so a stale
 * identity finds no row instead of a wrong one. A row changed in place is reported through
 * announce.
 */
#include "StenoLineModel.h"

StenoLineModel::StenoLineModel(QObject *parent) : QAbstractListModel(parent) {}

int StenoLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StenoLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.line.stampAndText();
    case MarkedRole:
        return r.line.marked();
    case SearchResultRole:
        return r.line.searchResult();
    case IdentityRole:
        return r.id;
    case TextRole:
        return r.line.text();
    case TimeStampRole:
        return r.line.timestamp();
    default:
        return {};
    }
}

// A row inserted in the middle has a newer identity than the rows below it, so the ids are not
// sorted and rows are compared one by one, from the end.
int StenoLineModel::indexOfIdentity(quint64 id) const
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (m_rows.at(i).id == id) {
            return i;
        }
    }
    return -1;
}

void StenoLineModel::append(const MobileLineObject &row)
{
    insertAt(int(m_rows.size()), row);
}

void StenoLineModel::insertAt(int i, const MobileLineObject &row)
{
    // With 4 rows, -1 becomes 0 and 9 becomes 4, which appends.
    i = qBound(0, i, int(m_rows.size()));
    beginInsertRows({}, i, i);
    m_rows.insert(i, Row{row, m_nextId++});
    endInsertRows();
}

void StenoLineModel::insertRows(int i, const QList<MobileLineObject> &rows)
{
    if (rows.isEmpty()) {
        return;
    }
    i = qBound(0, i, int(m_rows.size()));
    // The last position is inclusive: 3 rows at 2 announce 2 to 4.
    beginInsertRows({}, i, i + int(rows.size()) - 1);
    QList<Row> add;
    add.reserve(rows.size());
    for (const MobileLineObject &r : rows) {
        add.append(Row{r, m_nextId++});
    }
    // Opens the whole gap with placeholders, then moves the new rows over them, so the rows below
    // shift once.
    m_rows.insert(i, rows.size(), Row{MobileLineObject(amf::Value()), 0});
    std::move(add.begin(), add.end(), m_rows.begin() + i);
    endInsertRows();
}

void StenoLineModel::replaceAt(int i, const MobileLineObject &row)
{
    m_rows[i].line = row;
    announce(i);
}

void StenoLineModel::removeAt(int i)
{
    beginRemoveRows({}, i, i);
    m_rows.removeAt(i);
    endRemoveRows();
}

void StenoLineModel::removeAll()
{
    if (m_rows.isEmpty()) {
        return;
    }
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void StenoLineModel::setRows(QList<MobileLineObject> rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (MobileLineObject &r : rows) {
        m_rows.append(Row{std::move(r), m_nextId++});
    }
    endResetModel();
}

QList<MobileLineObject> StenoLineModel::toArray() const
{
    QList<MobileLineObject> out;
    out.reserve(m_rows.size());
    for (const Row &r : m_rows) {
        out.append(r.line);
    }
    return out;
}

void StenoLineModel::announce(int i)
{
    const QModelIndex ix = index(i);
    emit dataChanged(ix, ix);
}

void StenoLineModel::announceAll()
{
    // An empty list has no valid index to announce.
    if (!m_rows.isEmpty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
}
