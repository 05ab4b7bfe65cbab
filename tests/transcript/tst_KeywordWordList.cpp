// The blocked word list against a plain sorted list: the same words at the
// same places through inserts, removals, merges and replacements that fill,
// split and empty blocks.
#include "transcript/KeywordOrder.h"
#include "transcript/KeywordWordList.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

namespace {

// Every place, every word's place and the places of words not held agree.
void checkSame(const KeywordWordList &list, const QStringList &plain)
{
    // A failed QCOMPARE returns from this helper only: the test is marked failed, but its caller
    // runs on.
    QCOMPARE(list.size(), int(plain.size()));
    QCOMPARE(list.toList(), plain);
    for (int i = 0; i < plain.size(); ++i) {
        QCOMPARE(list.at(i), plain[i]);
        QCOMPARE(list.indexOf(plain[i]), i);
        // No word made in these tests contains "~", so this one is surely not held: indexOf must
        // give -1, and lowerBound the place where the plain list would take it.
        const QString absent = plain[i] + QStringLiteral("~");
        const int bound = int(std::lower_bound(plain.cbegin(), plain.cend(), absent, KeywordOrder()) - plain.cbegin());
        QCOMPARE(list.lowerBound(absent), bound);
        QCOMPARE(list.indexOf(absent), -1);
    }
}

QString word(QRandomGenerator &random)
{
    // Plain numbers, digit words and letters: every group of the order.
    switch (random.bounded(3)) {
    case 0:
        return QString::number(random.bounded(3000));
    case 1:
        // Only 300 different words, against about 1300 draws in a run, so inserting a held word
        // comes up often.
        return QString::number(random.bounded(300)) + QStringLiteral("th");
    default:
        return QStringLiteral("w%1").arg(random.bounded(3000));
    }
}

} // namespace

class TestKeywordWordList : public QObject {
    Q_OBJECT
private slots:
    void followsAPlainSortedList_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("removeOneIn");
        // One step in five is a removal here, one in two in the next row.
        QTest::addRow("mostly inserts") << 1 << 5;
        QTest::addRow("as many removals") << 2 << 2;
    }
    void followsAPlainSortedList()
    {
        QFETCH(int, seed);
        QFETCH(int, removeOneIn);
        QRandomGenerator random{quint32(seed)};
        KeywordWordList list;
        QStringList plain;
        for (int n = 0; n < 4000; ++n) {
            const QString w = word(random);
            // Finds the word itself if held, else the place where it would go; both the index and
            // the held flag are taken before either list changes.
            const auto at = std::lower_bound(plain.begin(), plain.end(), w, KeywordOrder());
            const bool held = at != plain.end() && *at == w;
            const int place = int(at - plain.begin());
            if (random.bounded(removeOneIn) == 0) {
                // remove gives the place the word had, insert the place it got; -1 means that
                // nothing changed.
                QCOMPARE(list.remove(w), held ? place : -1);
                if (held) {
                    plain.erase(at);
                }
            } else {
                QCOMPARE(list.insert(w), held ? -1 : place);
                if (!held) {
                    plain.insert(at, w);
                }
            }
        }
        checkSame(list, plain);
        // Everything taken out again, in a shuffled order: blocks empty and go.
        QStringList order = plain;
        // Shuffled by the same seeded generator, so a failing order comes back on the next run.
        std::shuffle(order.begin(), order.end(), random);
        for (const QString &w : order) {
            QVERIFY(list.remove(w) >= 0);
        }
        QVERIFY(list.isEmpty());
        checkSame(list, {});
    }

    void mergeAndAssign_data()
    {
        QTest::addColumn<int>("fresh");
        QTest::addRow("a few new words") << 10;
        QTest::addRow("many new words") << 2000;
    }
    void mergeAndAssign()
    {
        QFETCH(int, fresh);
        QStringList held;
        QStringList added;
        for (int i = 0; i < 3000; ++i) {
            held << QString::number(2 * i);
        }
        for (int i = 0; i < fresh; ++i) {
            // Odd numbers, spread evenly between the even ones held, so no word is in both lists.
            // With 10 fresh words the step is 300, giving 1, 601, 1201 up to 5401; with 2000 it
            // gives 1, 3, 7, 9, 13. They stay distinct as long as fresh is at most 3000.
            added << QString::number(2 * (i * 3000 / fresh) + 1);
        }
        KeywordWordList list;
        list.assign(held);
        checkSame(list, held);
        list.merge(added);
        QStringList plain = held + added;
        std::sort(plain.begin(), plain.end(), KeywordOrder());
        checkSame(list, plain);
        // KeywordOrder puts letters before numbers, unlike plain character order, so this word
        // must land in front of all the merged ones.
        list.insert(QStringLiteral("a"));
        QCOMPARE(list.at(0), QStringLiteral("a"));
        list.clear();
        checkSame(list, {});
    }
};

QTEST_APPLESS_MAIN(TestKeywordWordList)
#include "tst_KeywordWordList.moc"
