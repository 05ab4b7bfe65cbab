/*
 * Stores sorted words in blocks and turns a word into a block and offset, or a place in the whole
 * list into a word. find does the search for lowerBound, indexOf, insert and remove, and m_starts
 * converts between the two kinds of place. Each change of the blocks must end in recount, which
 * renews m_starts and m_size for the next lookup.
 */
#include "KeywordWordList.h"

#include "KeywordOrder.h"

#include <algorithm>

const QString &KeywordWordList::at(int place) const
{
    // With starts 0, 256 and 600, place 300 finds the third entry; one back is block 1, offset 44.
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), place);
    const int block = int(it - m_starts.cbegin()) - 1;
    return m_blocks[block][place - m_starts[size_t(block)]];
}

std::pair<int, int> KeywordWordList::find(const QString &word) const
{
    if (m_blocks.isEmpty()) {
        return {0, 0};
    }
    // The first block whose last word is not before `word`; past them all,
    // the end of the last block.
    const auto block = std::partition_point(m_blocks.cbegin(), m_blocks.cend(), [&](const QStringList &b) {
        return KeywordOrder::less(b.constLast(), word);
    });
    if (block == m_blocks.cend()) {
        // insert relies on this to append to the last block; indexOf and remove must therefore
        // check the offset before reading a word there.
        return {int(m_blocks.size()) - 1, int(m_blocks.constLast().size())};
    }
    const auto at = std::lower_bound(block->cbegin(), block->cend(), word, KeywordOrder());
    return {int(block - m_blocks.cbegin()), int(at - block->cbegin())};
}

int KeywordWordList::lowerBound(const QString &word) const
{
    const auto [block, at] = find(word);
    return m_blocks.isEmpty() ? 0 : m_starts[size_t(block)] + at;
}

int KeywordWordList::indexOf(const QString &word) const
{
    const auto [block, at] = find(word);
    if (m_blocks.isEmpty() || at >= m_blocks[block].size() || m_blocks[block][at] != word) {
        return -1;
    }
    return m_starts[size_t(block)] + at;
}

int KeywordWordList::insert(const QString &word)
{
    if (m_blocks.isEmpty()) {
        m_blocks.append(QStringList{word});
        recount(0);
        return 0;
    }
    const auto [block, at] = find(word);
    QStringList &words = m_blocks[block];
    if (at < words.size() && words[at] == word) {
        return -1;
    }
    const int place = m_starts[size_t(block)] + at;
    words.insert(at, word);
    if (words.size() > kBlockWords) {
        // Split in halves, so that the next words near it move little.
        QStringList upper = words.mid(kBlockWords / 2);
        // 513 words split into 256 here and 257 in the new block.
        words.resize(kBlockWords / 2);
        m_blocks.insert(block + 1, std::move(upper));
    }
    recount(block);
    return place;
}

int KeywordWordList::remove(const QString &word)
{
    const auto [block, at] = find(word);
    if (m_blocks.isEmpty() || at >= m_blocks[block].size() || m_blocks[block][at] != word) {
        return -1;
    }
    const int place = m_starts[size_t(block)] + at;
    m_blocks[block].removeAt(at);
    if (m_blocks[block].isEmpty()) {
        m_blocks.removeAt(block);
    }
    // If the block went, its index now names the next block or the end; recount handles both.
    recount(block);
    return place;
}

void KeywordWordList::assign(const QStringList &sorted)
{
    m_blocks.clear();
    // Half-full blocks of 256 take another 256 words each before insert has to split them.
    for (qsizetype i = 0; i < sorted.size(); i += kBlockWords / 2) {
        m_blocks.append(sorted.mid(i, kBlockWords / 2));
    }
    recount(0);
}

void KeywordWordList::merge(const QStringList &sorted)
{
    if (sorted.isEmpty()) {
        return;
    }
    // One at a time, insert skips a word already held; the merge below would keep both copies, so
    // callers must not pass held words.
    if (sorted.size() < 64) {
        for (const QString &w : sorted) {
            insert(w);
        }
        return;
    }
    QStringList all = toList();
    const qsizetype held = all.size();
    all.append(sorted);
    std::inplace_merge(all.begin(), all.begin() + held, all.end(), KeywordOrder());
    assign(all);
}

void KeywordWordList::recount(int fromBlock)
{
    m_starts.resize(size_t(m_blocks.size()));
    // Earlier starts are taken as correct, so fromBlock must be no later than the first block
    // changed.
    int place = fromBlock > 0 ? m_starts[size_t(fromBlock - 1)] + int(m_blocks[fromBlock - 1].size()) : 0;
    for (qsizetype b = std::max(0, fromBlock); b < m_blocks.size(); ++b) {
        m_starts[size_t(b)] = place;
        place += int(m_blocks[b].size());
    }
    m_size = place;
}

QStringList KeywordWordList::toList() const
{
    QStringList out;
    out.reserve(m_size);
    for (const QStringList &b : m_blocks) {
        out.append(b);
    }
    return out;
}

void KeywordWordList::forEach(const std::function<void(const QString &)> &f) const
{
    for (const QStringList &b : m_blocks) {
        for (const QString &w : b) {
            f(w);
        }
    }
}
