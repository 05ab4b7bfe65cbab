#include "KeywordWordModel.h"

#include "transcript/KeywordOrder.h"

#include <algorithm>

QVariant KeywordWordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_words.size() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return m_words[index.row()];
}

int KeywordWordModel::placeOf(const QString &word) const
{
    return int(std::lower_bound(m_words.cbegin(), m_words.cend(), word, KeywordOrder()) - m_words.cbegin());
}

int KeywordWordModel::rowOf(const QString &word) const
{
    const int at = placeOf(word);
    return at < m_words.size() && m_words[at] == word ? at : -1;
}

void KeywordWordModel::setWords(const QStringList &words)
{
    beginResetModel();
    m_words = words;
    endResetModel();
}

void KeywordWordModel::addWord(const QString &word)
{
    const int at = placeOf(word);
    if (at < m_words.size() && m_words[at] == word) {
        return;
    }
    beginInsertRows({}, at, at);
    m_words.insert(at, word);
    endInsertRows();
}

void KeywordWordModel::removeWord(const QString &word)
{
    const int at = rowOf(word);
    if (at < 0) {
        return;
    }
    beginRemoveRows({}, at, at);
    m_words.removeAt(at);
    endRemoveRows();
}
