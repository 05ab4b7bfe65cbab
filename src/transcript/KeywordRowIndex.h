#pragma once
// The keyword index of a list of rows, built a part at a time and kept up to
// date with the list's row operations meanwhile.
//
// The rows indexed are always the first `indexedRows()` of the list: a
// build starts with none and each `step` indexes the next rows in order, so
// a long transcript never holds the event thread for more than one step.
// Between steps, an insert, a removal or a change inside the indexed rows is
// indexed at once (an insert right at their end too); one past them is left
// to the steps, which read the rows as they are then. The words of each
// indexed row are kept, so that a removed or changed row is un-indexed by
// the words it was indexed with.
//
// A row's words are KeywordIndex::wordsOf's. While the index is being built
// they are found through a table of the words met since the build started:
// a word met before is not made again but shared, so indexing a row makes
// one list and no texts. The table goes when the build is complete (kept, it
// would fill with the prefixes of the live row's words as they grow).
#include "transcript/KeywordIndex.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <unordered_map>

class KeywordRowIndex {
public:
    enum class State {
        Dropped,  // no index: row operations change nothing
        Building, // the first indexedRows() rows are indexed, more to come
        Complete, // every row is indexed and the index follows the rows
    };

    // The rows as they are now: how many, and row i (`over` reads `list`,
    // which must outlive the Rows).
    struct Rows {
        int count = 0;
        std::function<const LineObject &(int)> at;
    };
    template <typename List>
    static Rows over(const List &list)
    {
        return Rows{int(list.size()), [&list](int i) -> const LineObject & { return list[i]; }};
    }

    State state() const { return m_state; }
    bool exists() const { return m_state != State::Dropped; }
    int indexedRows() const { return int(m_rowWords.size()); }
    KeywordIndex &index() { return m_index; }
    const KeywordIndex &index() const { return m_index; }
    // The words row `position` was indexed with (empty past the indexed rows).
    QStringList rowWords(int position) const { return m_rowWords.value(position); }

    // A build started afresh: nothing indexed yet (the list comes with the
    // steps).
    void start();
    void drop();
    // Indexes the rows after the indexed ones, in order, until every row is
    // indexed, `maxRows` were indexed, or `outOfTime` says so (asked every
    // few rows, after at least one). True once the index is complete.
    bool step(const Rows &rows, int maxRows, const std::function<bool()> &outOfTime = {});

    // The list's row operations; each says whether the index changed.
    bool rowsInserted(const Rows &rows, int first, int last);
    bool rowsRemoved(int first, int last);
    bool rowsChanged(const Rows &rows, int first, int last);

    // KeywordIndex::wordsOf(row); while building, the words shared with
    // those met before.
    QStringList wordsOf(const LineObject &row);

private:
    struct ViewHash {
        using is_transparent = void;
        // FNV-1a over the UTF-16 units: words are short, and this costs a
        // few instructions a character where the general hashes cost more.
        size_t operator()(QStringView w) const noexcept
        {
            quint64 h = 14695981039346656037ull;
            for (QChar c : w) {
                h = (h ^ c.unicode()) * 1099511628211ull;
            }
            return size_t(h);
        }
    };
    struct ViewEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    // Every word met since the build started, while it lasts: true for a
    // noise word.
    std::unordered_map<QString, bool, ViewHash, ViewEqual> m_met;

    KeywordIndex m_index;
    QList<QStringList> m_rowWords;
    State m_state = State::Dropped;
};
