/*
 * Turns edits of the word list into narrow model signals: a reset for a whole new list, one row
 * inserted or removed for a single word, and no signal when nothing changes.
 */
#include "KeywordWordModel.h"

QVariant KeywordWordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_words.size() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return m_words.at(index.row());
}

void KeywordWordModel::setWords(const QStringList &words)
{
    beginResetModel();
    m_words.assign(words);
    endResetModel();
}

void KeywordWordModel::addWord(const QString &word)
{
    // Views hear of this row before the list changes, so it must be the very one insert() fills.
    const int at = m_words.lowerBound(word);
    if (at < m_words.size() && m_words.at(at) == word) {
        return;
    }
    beginInsertRows({}, at, at);
    m_words.insert(word);
    endInsertRows();
}

void KeywordWordModel::removeWord(const QString &word)
{
    const int at = rowOf(word);
    if (at < 0) {
        return;
    }
    beginRemoveRows({}, at, at);
    m_words.remove(word);
    endRemoveRows();
}
