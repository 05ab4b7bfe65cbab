#pragma once
// The words the keyword panel lists: the index's words (those that contain
// what is typed), in keyword order. A word that comes into the index or
// leaves it is one row inserted or removed at its place, found by halving, so
// a line with a new word costs the same however many words are listed.
#include "transcript/KeywordWordList.h"

#include <QAbstractListModel>
#include <QStringList>

class KeywordWordModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_words.size()); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QStringList words() const { return m_words.toList(); }
    QString wordAt(int row) const { return row >= 0 && row < m_words.size() ? m_words.at(row) : QString(); }
    // The row of `word`, or -1.
    int rowOf(const QString &word) const { return m_words.indexOf(word); }

    // Every row replaced (one reset).
    void setWords(const QStringList &words);
    // `word` listed at its place unless it is there already.
    void addWord(const QString &word);
    void removeWord(const QString &word);

private:
    KeywordWordList m_words;
};
