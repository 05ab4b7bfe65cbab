/*
 * Maps each word to the row positions that hold it and keeps the same words in a sorted list,
 * noting which enter or leave so that a shown list can follow. Rows arrive either through
 * appendRow, which parks new words in m_pending until endRows sorts and merges them, or through
 * addWords and addFreshWords, which place each new word at once. m_maxPosition, an upper bound on
 * the positions held, spares searches and shifts that could find nothing.
 */
#include "KeywordIndex.h"

#include "KeywordOrder.h"

#include <QSet>
#include <algorithm>

const QStringList &KeywordIndex::noiseList()
{
    // Two spaces in a row give an empty part, and the leading empty entry filters it out.
    static const QStringList list = QStringList{QString()} + LineObject::KEYWORD_NOISE();
    return list;
}

QStringList KeywordIndex::wordsOf(const LineObject &row)
{
    static const QSet<QString> noise(noiseList().cbegin(), noiseList().cend());
    QStringList out;
    // The false leaves the row's own noise list out, so a list set through keywordFind does not
    // change what is indexed.
    for (const QString &w : row.searchableBufferParts(false)) {
        if (!noise.contains(w) && !out.contains(w)) {
            out.append(w);
        }
    }
    return out;
}

void KeywordIndex::start()
{
    m_positions.clear();
    m_words.clear();
    m_pending.clear();
    m_maxPosition = -1;
    m_exists = true;
    m_changes = WordChanges{{}, true};
}

void KeywordIndex::build(const QList<QStringList> &rowWords)
{
    start();
    addRows(rowWords, 0);
}

void KeywordIndex::addRows(const QList<QStringList> &rowWords, int position)
{
    for (const QStringList &words : rowWords) {
        appendRow(words, position++);
    }
    endRows();
}

void KeywordIndex::appendRow(const QStringList &words, int position)
{
    if (!m_exists || position < 0) {
        return;
    }
    if (position <= m_maxPosition) {
        addWords(words, position);
        return;
    }
    for (const QString &w : words) {
        auto it = m_positions.find(w);
        if (it == m_positions.end()) {
            m_positions.insert(w, QList<int>{position});
            m_pending.append(w);
        } else if (it->isEmpty() || it->constLast() != position) {
            it->append(position);
        }
    }
    m_maxPosition = position;
}

void KeywordIndex::endRows()
{
    if (m_pending.isEmpty()) {
        return;
    }
    QStringList fresh = std::exchange(m_pending, {});
    std::sort(fresh.begin(), fresh.end(), KeywordOrder());
    // Checked for the whole batch first: with 500 steps noted, 20 new words would pass 512, so
    // none of them is recorded singly.
    if (!m_changes.all && m_changes.steps.size() + fresh.size() > kMaxWordSteps) {
        m_changes = WordChanges{{}, true};
    }
    // Must run before fresh is moved from below.
    for (const QString &w : fresh) {
        noteWord(w, true);
    }
    if (m_words.isEmpty()) {
        m_words = std::move(fresh);
        return;
    }
    const qsizetype held = m_words.size();
    m_words.append(fresh);
    std::inplace_merge(m_words.begin(), m_words.begin() + held, m_words.end(), KeywordOrder());
}

void KeywordIndex::drop()
{
    m_positions.clear();
    m_words.clear();
    m_pending.clear();
    m_maxPosition = -1;
    m_exists = false;
    m_changes = WordChanges{{}, true};
}

KeywordIndex::WordChanges KeywordIndex::takeWordChanges()
{
    return std::exchange(m_changes, WordChanges{});
}

void KeywordIndex::noteWord(const QString &word, bool added)
{
    if (m_changes.all) {
        return;
    }
    if (m_changes.steps.size() >= kMaxWordSteps) {
        m_changes = WordChanges{{}, true};
        return;
    }
    m_changes.steps.append({word, added});
}

void KeywordIndex::insertWord(const QString &word)
{
    const auto at = std::lower_bound(m_words.begin(), m_words.end(), word, KeywordOrder());
    m_words.insert(at, word);
    noteWord(word, true);
}

void KeywordIndex::eraseWord(const QString &word)
{
    m_positions.remove(word);
    const auto at = std::lower_bound(m_words.begin(), m_words.end(), word, KeywordOrder());
    // lower_bound gives a place for an absent word too; without the test a neighbour would be
    // erased.
    if (at != m_words.end() && *at == word) {
        m_words.erase(at);
        noteWord(word, false);
    }
}

void KeywordIndex::addLine(const LineObject &row, int position)
{
    if (m_exists) {
        addWords(wordsOf(row), position);
    }
}

void KeywordIndex::removeLine(const LineObject &row, int position)
{
    if (m_exists) {
        removeWords(wordsOf(row), position);
    }
}

void KeywordIndex::addWords(const QStringList &words, int position)
{
    // Past every position held (a line added at the end, the usual case) the
    // position cannot be in a list yet: no list is searched.
    addWordsAt(words, position, position <= m_maxPosition);
}

void KeywordIndex::addFreshWords(const QStringList &words, int position)
{
    addWordsAt(words, position, false);
}

// With mayBeHeld false nothing checks for duplicates, so the words must be distinct and the
// position unused. Positions stay in order of arrival: 2 added after 7 gives [7, 2]. addWords
// compares with m_maxPosition before it is raised here.
void KeywordIndex::addWordsAt(const QStringList &words, int position, bool mayBeHeld)
{
    if (!m_exists || position < 0) {
        return;
    }
    m_maxPosition = std::max(m_maxPosition, position);
    for (const QString &w : words) {
        auto it = m_positions.find(w);
        if (it == m_positions.end()) {
            m_positions.insert(w, QList<int>{position});
            insertWord(w);
        } else if (!mayBeHeld || !it->contains(position)) {
            it->append(position);
        }
    }
}

namespace {

// Where `position` is in a word's positions, looked for from the end (a
// position is there once; the rows near the end change most).
QList<int>::iterator findFromEnd(QList<int> &list, int position)
{
    for (auto it = list.end(); it != list.begin();) {
        if (*--it == position) {
            return it;
        }
    }
    return list.end();
}

} // namespace

void KeywordIndex::removeWords(const QStringList &words, int position)
{
    if (!m_exists) {
        return;
    }
    for (const QString &w : words) {
        auto it = m_positions.find(w);
        if (it == m_positions.end()) {
            continue;
        }
        const auto at = findFromEnd(*it, position);
        if (at != it->end()) {
            it->erase(at);
        }
        if (it->isEmpty()) {
            // This removes the hash entry, so the iterator is not usable afterwards.
            eraseWord(w);
        }
    }
}

// The position is overwritten in place, and no word enters or leaves the list. When neighbouring
// rows shift down, the last must go first: 6 to 7, then 5 to 6; otherwise a word in both rows
// would hold 6 twice in between.
void KeywordIndex::moveWords(const QStringList &words, int from, int to)
{
    if (!m_exists || to < 0) {
        return;
    }
    m_maxPosition = std::max(m_maxPosition, to);
    for (const QString &w : words) {
        auto it = m_positions.find(w);
        if (it == m_positions.end()) {
            continue;
        }
        const auto at = findFromEnd(*it, from);
        if (at != it->end()) {
            *at = to;
        }
    }
}

void KeywordIndex::eraseEmptyWords()
{
    // Collected first, because eraseWord alters the hash that the loop walks.
    QStringList empty;
    for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it) {
        if (it->isEmpty()) {
            empty << it.key();
        }
    }
    for (const QString &w : empty) {
        eraseWord(w);
    }
}

void KeywordIndex::rowsInserted(int position, int count)
{
    if (!m_exists || count <= 0 || position > m_maxPosition) {
        return;
    }
    // Inserting 2 rows at 3 turns [1, 3, 7] into [1, 5, 9]; the new rows' words are for the caller
    // to add.
    for (QList<int> &list : m_positions) {
        for (int &p : list) {
            if (p >= position) {
                p += count;
            }
        }
    }
    m_maxPosition += count;
}

void KeywordIndex::rowsRemoved(int position, int count)
{
    if (!m_exists || count <= 0 || position > m_maxPosition) {
        return;
    }
    for (QList<int> &list : m_positions) {
        // Removal comes before the shift: dropping 2 rows at 3 turns [1, 3, 4, 7] into [1, 5].
        // Shifted first, a 5 would become 3 and be taken for a removed row.
        list.removeIf([&](int p) { return p >= position && p < position + count; });
        for (int &p : list) {
            if (p >= position + count) {
                p -= count;
            }
        }
    }
    // With 9 as the maximum, removing 5 rows from 8 would give 4, yet row 7 may still be held, so
    // position - 1 wins.
    m_maxPosition = std::max(position - 1, m_maxPosition - count);
    eraseEmptyWords();
}

QStringList KeywordIndex::matching(const QString &typed) const
{
    // Indexed words are lower-case already, so only the typed text needs folding.
    const QString wanted = typed.toLower();
    if (wanted.isEmpty()) {
        return m_words;
    }
    QStringList out;
    for (const QString &w : m_words) {
        if (w.contains(wanted)) {
            out << w;
        }
    }
    return out;
}

QList<int> KeywordIndex::positions(const QString &word) const
{
    return m_positions.value(word);
}

QString KeywordIndex::positionsText(const QString &word) const
{
    QStringList parts;
    for (int p : m_positions.value(word)) {
        parts << QString::number(p);
    }
    return parts.join(u',');
}

QList<int> KeywordIndex::locations(const QString &word, int rowCount) const
{
    QList<int> out;
    for (int p : m_positions.value(word)) {
        if (p >= 0 && p < rowCount) {
            out << p;
        }
    }
    return out;
}
