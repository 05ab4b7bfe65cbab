#pragma once
// A list of distinct words kept in KeywordOrder, in blocks of a few hundred
// words, so that a word put in or taken out moves the rest of its block only
// (a plain list of 100,000 words moves a few megabytes for each). Reading a
// word by its place finds its block by halving over the blocks' first places.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class KeywordWordList {
public:
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The word at `place`, 0 <= place < size().
    const QString &at(int place) const;
    // Where `word` is, or -1.
    int indexOf(const QString &word) const;
    // Where `word` is or would go.
    int lowerBound(const QString &word) const;

    // `word` put at its place: the place, or -1 when it was there already.
    int insert(const QString &word);
    // `word` taken out: the place it had, or -1 when it was not there.
    int remove(const QString &word);
    // Every word replaced by `sorted` (in KeywordOrder, each once).
    void assign(const QStringList &sorted);
    void clear() { assign({}); }
    // `sorted` (in KeywordOrder, each once, none held already) merged in.
    void merge(const QStringList &sorted);

    QStringList toList() const;
    // Each word in order.
    void forEach(const std::function<void(const QString &)> &f) const;

private:
    // The block that holds or would hold `word` and the place in it.
    std::pair<int, int> find(const QString &word) const;
    void recount(int fromBlock);

    static constexpr int kBlockWords = 512;
    QList<QStringList> m_blocks; // none empty
    std::vector<int> m_starts;   // the place of each block's first word
    int m_size = 0;
};
