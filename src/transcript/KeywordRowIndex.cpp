#include "KeywordRowIndex.h"

#include <QSet>
#include <algorithm>

void KeywordRowIndex::start()
{
    m_index.drop();
    m_index.start();
    m_rowWords.clear();
    m_met.clear();
    m_state = State::Building;
}

void KeywordRowIndex::drop()
{
    m_index.drop();
    m_rowWords.clear();
    m_met.clear();
    m_state = State::Dropped;
}

bool KeywordRowIndex::step(const Rows &rows, int maxRows, const std::function<bool()> &outOfTime)
{
    if (m_state == State::Dropped) {
        return false;
    }
    // How often the time is asked: a row's words cost under a microsecond.
    constexpr int kRowsBetweenChecks = 16;
    const int first = indexedRows();
    const int end = first + std::clamp(rows.count - first, 0, std::max(1, maxRows));
    for (int i = first; i < end; ++i) {
        QStringList words = wordsOf(rows.at(i));
        m_index.appendRow(words, i);
        m_rowWords.append(std::move(words));
        if (outOfTime && (i - first) % kRowsBetweenChecks == kRowsBetweenChecks - 1 && outOfTime()) {
            break;
        }
    }
    m_index.endRows();
    if (indexedRows() >= rows.count) {
        m_state = State::Complete;
        // The live row's words as they grow would fill it with prefixes.
        m_met = {};
    }
    return m_state == State::Complete;
}

namespace {
// Up to this many indexed rows after an insert or a removal (a line finished
// above the live row, the live row removed) are moved one by one; past it
// every position is moved in one pass.
constexpr int kRowsMovedOneByOne = 16;
} // namespace

bool KeywordRowIndex::rowsInserted(const Rows &rows, int first, int last)
{
    // Rows past the indexed ones are the steps' to index.
    if (!exists() || first < 0 || first > indexedRows() || last < first) {
        return false;
    }
    const int count = last - first + 1;
    if (indexedRows() - first <= kRowsMovedOneByOne) {
        for (int i = indexedRows() - 1; i >= first; --i) {
            m_index.moveWords(m_rowWords[i], i, i + count);
        }
    } else {
        m_index.rowsInserted(first, count);
    }
    // No word holds the new rows' positions now.
    for (int i = first; i <= last; ++i) {
        QStringList words = i < rows.count ? wordsOf(rows.at(i)) : QStringList();
        m_index.addFreshWords(words, i);
        m_rowWords.insert(i, std::move(words));
    }
    return true;
}

bool KeywordRowIndex::rowsRemoved(int first, int last)
{
    if (!exists() || first < 0 || first >= indexedRows() || last < first) {
        return false;
    }
    const int end = std::min(last, indexedRows() - 1);
    for (int i = first; i <= end; ++i) {
        m_index.removeWords(m_rowWords[i], i);
    }
    const int count = last - first + 1;
    if (indexedRows() - 1 - end <= kRowsMovedOneByOne) {
        for (int i = end + 1; i < indexedRows(); ++i) {
            m_index.moveWords(m_rowWords[i], i, i - count);
        }
    } else {
        m_index.rowsRemoved(first, count);
    }
    m_rowWords.remove(first, end - first + 1);
    return true;
}

bool KeywordRowIndex::rowsChanged(const Rows &rows, int first, int last)
{
    if (!exists()) {
        return false;
    }
    bool any = false;
    for (int i = std::max(0, first); i <= last && i < indexedRows() && i < rows.count; ++i) {
        QStringList words = wordsOf(rows.at(i));
        if (words == m_rowWords[i]) {
            continue;
        }
        // Only the row's old words held its position.
        m_index.removeWords(m_rowWords[i], i);
        m_index.addFreshWords(words, i);
        m_rowWords[i] = std::move(words);
        any = true;
    }
    return any;
}

QStringList KeywordRowIndex::wordsOf(const LineObject &row)
{
    if (m_state != State::Building) {
        return KeywordIndex::wordsOf(row);
    }
    static const QSet<QString> noise(KeywordIndex::noiseList().cbegin(), KeywordIndex::noiseList().cend());
    QStringList out;
    row.forEachSearchablePart([&](QStringView part) {
        auto it = m_met.find(part);
        if (it == m_met.end()) {
            QString word = part.toString();
            const bool isNoise = noise.contains(word);
            it = m_met.emplace(std::move(word), isNoise).first;
        }
        // The row's words so far are shared from the table too: the same
        // word is the same text.
        const QChar *const text = it->first.constData();
        if (!it->second && std::none_of(out.cbegin(), out.cend(), [text](const QString &w) { return w.constData() == text; })) {
            out.append(it->first);
        }
    });
    return out;
}
