/*
 * Presents the reader's rows to a Qt view without keeping a copy: count, text and colours are read
 * from the TranscriptReaderModel on each call. Marks and search flags are changed through that
 * model, and a row is announced only when the model reports a change.
 */
#include "ReaderRowsModel.h"

#include "transcript/LineModeNotifier.h"
#include "transcript/TranscriptReaderModel.h"

#include <QColor>

ReaderRowsModel::ReaderRowsModel(TranscriptReaderModel &model, QObject *parent)
    : QAbstractListModel(parent), m_model(model)
{
    connect(&LineModeNotifier::instance(), &LineModeNotifier::modeChanged, this, [this] { refresh(); });
}

int ReaderRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : m_model.rowCount();
}

QVariant ReaderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_model.rowCount()) {
        return {};
    }
    const MobileLineObject &row = m_model.rows()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return MobileLineObject::mode().isEmpty() ? row.text() : row.stampAndText();
    case Qt::BackgroundRole:
        // A mark wins over a search hit, so a row with both stays yellow.
        if (row.marked()) {
            return QColor(0xFF, 0xFF, 0x66);
        }
        return row.searchResult() ? QVariant(QColor(0xD0, 0xD0, 0xD0)) : QVariant();
    case SearchResultRole:
        return row.searchResult();
    default:
        return {};
    }
}

void ReaderRowsModel::toggle(int row)
{
    if (m_model.toggleMark(row)) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {Qt::BackgroundRole});
    }
}

void ReaderRowsModel::setSearchResult(int row, bool on)
{
    if (m_model.setSearchResult(row, on)) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {Qt::BackgroundRole, SearchResultRole});
    }
}

void ReaderRowsModel::clearSearchResults()
{
    for (int i = 0; i < m_model.rowCount(); ++i) {
        setSearchResult(i, false);
    }
}

void ReaderRowsModel::refresh()
{
    // An empty list has no first or last index to announce. Without a role list, views take every
    // role as changed.
    if (m_model.rowCount() > 0) {
        emit dataChanged(index(0), index(m_model.rowCount() - 1));
    }
}
