#pragma once
// The keyword index of a transcript: every searchable word of its rows and,
// per word, the row positions that hold it (each once, in the order they were
// added), with the word list kept in KeywordOrder.
//
// Positions are row places counted from 0. They follow their rows: inserting
// rows moves the positions at and after the insertion down, removing rows
// drops the positions of the removed rows and moves the later ones up. A
// position that no longer names a row is never handed out (`locations`).
#include "transcript/LineObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class KeywordIndex {
public:
    // The noise list of the index: the empty word, then LineObject's 150.
    static const QStringList &noiseList();
    // The row's searchable words under that noise list, each once, in order.
    static QStringList wordsOf(const LineObject &row);

    // The index exists from `build` (or `start`) until `drop`; while it does
    // not, adding and removing rows change nothing.
    bool exists() const { return m_exists; }
    void start();
    template <typename Rows>
    void build(const Rows &rows)
    {
        if (m_exists) {
            return;
        }
        QList<QStringList> words;
        for (const auto &row : rows) {
            words.append(wordsOf(row));
        }
        build(words);
    }
    // Started again from the words of every row (wordsOf), row i at
    // position i: the words are sorted once at the end, not one by one.
    void build(const QList<QStringList> &rowWords);
    void drop();
    // The words of rows at `position`, `position + 1`, ... added in one go;
    // past every position held (rows indexed in order, a part at a time) the
    // new words are sorted among themselves and merged into the list once.
    void addRows(const QList<QStringList> &rowWords, int position);
    // The same a row at a time: each row's positions at once, the new words
    // into the list at `endRows` (the list is not to be read in between).
    void appendRow(const QStringList &words, int position);
    void endRows();

    void addLine(const LineObject &row, int position);
    void removeLine(const LineObject &row, int position);
    // The same with the row's words already worked out (wordsOf).
    void addWords(const QStringList &words, int position);
    void removeWords(const QStringList &words, int position);
    // The row's words at a position that no word holds (the caller knows:
    // the rows from there on were moved away): nothing is searched.
    void addFreshWords(const QStringList &words, int position);
    // The row with these words moved from `from` to `to`, a position no word
    // holds; the other positions stay. A few rows moved this way cost less
    // than moving every position (rowsInserted, rowsRemoved).
    void moveWords(const QStringList &words, int from, int to);

    void rowsInserted(int position, int count);
    void rowsRemoved(int position, int count);

    // Every word, in KeywordOrder.
    const QStringList &words() const { return m_words; }
    // The words that contain `typed` lower-cased; all of them for "".
    QStringList matching(const QString &typed) const;
    QList<int> positions(const QString &word) const;
    // The positions as the index text: plain decimals joined by commas.
    QString positionsText(const QString &word) const;
    // The positions of `word` that name one of `rowCount` rows.
    QList<int> locations(const QString &word, int rowCount) const;

    // The words that came into the list (true) or left it (false) since the
    // last call, in order, so that a shown list can follow them one by one;
    // `all` when the list was started again or more changed than is worth
    // following (show the whole list again).
    struct WordChanges {
        QList<std::pair<QString, bool>> steps;
        bool all = false;
    };
    WordChanges takeWordChanges();
    static constexpr int kMaxWordSteps = 512;

private:
    void addWordsAt(const QStringList &words, int position, bool mayBeHeld);
    void insertWord(const QString &word);
    void eraseWord(const QString &word);
    void eraseEmptyWords();

    bool m_exists = false;
    QHash<QString, QList<int>> m_positions;
    QStringList m_words;
    QStringList m_pending; // new words of appendRow, for endRows
    int m_maxPosition = -1; // no shifting needed past it
    WordChanges m_changes{{}, true};
    void noteWord(const QString &word, bool added);
};
