// The keyword index of a list of rows built a part at a time: whatever the
// list does between steps (inserts, removals and changes before, at and past
// the rows indexed so far, a history reset), the index always equals one
// built afresh from the rows it has reached, and at the end from them all.
#include "transcript/KeywordIndex.h"
#include "transcript/KeywordRowIndex.h"
#include "transcript/MobileLineObject.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

namespace {

MobileLineObject row(const QString &text)
{
    return MobileLineObject(amf::Value::record({{"buffer", text}, {"pagenum", 1}, {"linenum", 1}}));
}

QList<MobileLineObject> rows(const QStringList &texts)
{
    QList<MobileLineObject> out;
    for (const QString &t : texts) {
        out << row(t);
    }
    return out;
}

// The index (and each indexed row's words) against one built afresh from
// the first `indexedRows()` rows of `list`.
void compareWithFresh(const KeywordRowIndex &built, const QList<MobileLineObject> &list)
{
    QVERIFY(built.indexedRows() <= list.size());
    KeywordIndex fresh;
    fresh.build(list.mid(0, built.indexedRows()));
    QCOMPARE(built.index().words(), fresh.words());
    for (const QString &w : fresh.words()) {
        QList<int> got = built.index().positions(w);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, fresh.positions(w));
    }
    for (int i = 0; i < built.indexedRows(); ++i) {
        QCOMPARE(built.rowWords(i), KeywordIndex::wordsOf(list[i]));
    }
}

} // namespace

class TestKeywordRowIndex : public QObject {
    Q_OBJECT
private slots:
    // The words found through the table of words met are wordsOf's, and a
    // word met again is the same text, not a new one.
    void wordsAreWordsOfAndShared_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("noise and case") << "The WITNESS is the witness";
        QTest::addRow("numbers and times keep . and :") << "at 10:30 on 3.5 and 2nd.";
        QTest::addRow("other characters dropped") << "Smith's (Exhibit #14) café, \"no\"; yes:";
        QTest::addRow("blanks only") << "   ";
        QTest::addRow("empty") << "";
        QTest::addRow("a long word") << QString(300, u'x') + " " + QString(300, u'x');
    }
    void wordsAreWordsOfAndShared()
    {
        QFETCH(QString, text);
        KeywordRowIndex index;
        index.start();
        const QStringList first = index.wordsOf(row(text));
        QCOMPARE(first, KeywordIndex::wordsOf(row(text)));
        const QStringList again = index.wordsOf(row(text.toUpper()));
        QCOMPARE(again, first);
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(again[i].constData(), first[i].constData());
        }
    }

    void stepsFollowTheRows()
    {
        QList<MobileLineObject> list = rows({"alpha beta", "gamma", "alpha delta", "beta", "epsilon", "zeta"});
        KeywordRowIndex index;
        QVERIFY(!index.exists());
        // No index: row operations change nothing.
        QVERIFY(!index.rowsInserted(KeywordRowIndex::over(list), 0, 0));
        QVERIFY(!index.rowsRemoved(0, 0));
        QVERIFY(!index.step(KeywordRowIndex::over(list), 10));
        QCOMPARE(index.indexedRows(), 0);

        index.start();
        QCOMPARE(index.state(), KeywordRowIndex::State::Building);
        QVERIFY(!index.step(KeywordRowIndex::over(list), 2));
        QCOMPARE(index.indexedRows(), 2);
        compareWithFresh(index, list);

        // Past the rows indexed: left to the steps.
        list.insert(4, row("eta"));
        QVERIFY(!index.rowsInserted(KeywordRowIndex::over(list), 4, 4));
        list[3] = row("theta");
        QVERIFY(!index.rowsChanged(KeywordRowIndex::over(list), 3, 3));
        // Right at their end: indexed at once.
        list.insert(2, row("iota"));
        QVERIFY(index.rowsInserted(KeywordRowIndex::over(list), 2, 2));
        QCOMPARE(index.indexedRows(), 3);
        compareWithFresh(index, list);
        // A removal from inside the rows indexed to past them: "gamma" (its
        // last row) leaves, the indexed part ends where the removal began.
        list.remove(1, 3);
        QVERIFY(index.rowsRemoved(1, 3));
        QCOMPARE(index.indexedRows(), 1);
        QVERIFY(!index.index().words().contains("gamma"));
        compareWithFresh(index, list);
        // A change inside: the row's old words go, its new ones come.
        list[0] = row("kappa beta");
        QVERIFY(index.rowsChanged(KeywordRowIndex::over(list), 0, 0));
        QVERIFY(!index.index().words().contains("alpha"));
        compareWithFresh(index, list);
        // An unchanged row is no change.
        QVERIFY(!index.rowsChanged(KeywordRowIndex::over(list), 0, 0));

        QVERIFY(index.step(KeywordRowIndex::over(list), 100));
        QCOMPARE(index.state(), KeywordRowIndex::State::Complete);
        compareWithFresh(index, list);
        QCOMPARE(index.indexedRows(), list.size());
        // Complete: a row added at the end is indexed at once.
        list << row("lambda");
        QVERIFY(index.rowsInserted(KeywordRowIndex::over(list), int(list.size()) - 1, int(list.size()) - 1));
        compareWithFresh(index, list);
        QCOMPARE(index.state(), KeywordRowIndex::State::Complete);

        // Started again (a history reset), the old words are gone.
        list = rows({"mu"});
        index.start();
        QVERIFY(index.index().words().isEmpty());
        QVERIFY(index.step(KeywordRowIndex::over(list), 100));
        QCOMPARE(index.index().words(), QStringList{"mu"});
        index.drop();
        QVERIFY(!index.exists());
        QVERIFY(index.index().words().isEmpty());
    }

    // An empty list is complete at its first step; so is a list whose rows
    // have no words.
    void emptyRowsComplete()
    {
        KeywordRowIndex index;
        index.start();
        QVERIFY(index.step(KeywordRowIndex::over(QList<MobileLineObject>{}), 1));
        const QList<MobileLineObject> blank = rows({"", "the", "  "});
        index.start();
        QVERIFY(index.step(KeywordRowIndex::over(blank), 100));
        QVERIFY(index.index().words().isEmpty());
        QCOMPARE(index.indexedRows(), 3);
    }

    // A step out of time stops early, after one row at least.
    void stepStopsWhenOutOfTime()
    {
        QStringList texts;
        for (int i = 0; i < 100; ++i) {
            texts << QStringLiteral("exhibit w%1").arg(i);
        }
        const QList<MobileLineObject> list = rows(texts);
        KeywordRowIndex index;
        index.start();
        int asked = 0;
        QVERIFY(!index.step(KeywordRowIndex::over(list), 1000, [&] { return ++asked == 2; }));
        QVERIFY(index.indexedRows() > 1);
        QVERIFY(index.indexedRows() < 100);
        compareWithFresh(index, list);
        QVERIFY(!index.step(KeywordRowIndex::over(list), 0, [] { return true; }));
        QVERIFY(index.step(KeywordRowIndex::over(list), 1000, [] { return false; }));
        compareWithFresh(index, list);
    }

    // A long random run: steps of a few rows between inserts, removals and
    // changes anywhere, now and then a reset; the index always agrees with
    // one built afresh from the rows it has reached.
    void randomRunAgreesWithARebuild()
    {
        QRandomGenerator rng(23);
        const QStringList vocab{"alpha", "beta", "gamma", "10", "9", "2nd", "delta", "the", "10:30", "Exhibit"};
        auto text = [&] {
            return vocab[rng.bounded(vocab.size())] + " " + vocab[rng.bounded(vocab.size())];
        };
        QList<MobileLineObject> list;
        for (int i = 0; i < 30; ++i) {
            list << row(text());
        }
        KeywordRowIndex index;
        index.start();
        int completions = 0;
        for (int turn = 0; turn < 800; ++turn) {
            const int op = rng.bounded(10);
            const auto rows = KeywordRowIndex::over(list);
            if (op < 3) {
                completions += index.step(rows, 1 + rng.bounded(4)) ? 1 : 0;
            } else if (op < 6 || list.size() < 3) {
                const int at = rng.bounded(int(list.size()) + 1);
                const int count = 1 + rng.bounded(3);
                for (int i = 0; i < count; ++i) {
                    list.insert(at + i, row(text()));
                }
                index.rowsInserted(KeywordRowIndex::over(list), at, at + count - 1);
            } else if (op < 8) {
                const int at = rng.bounded(int(list.size()));
                const int count = std::min<int>(1 + rng.bounded(3), int(list.size()) - at);
                list.remove(at, count);
                index.rowsRemoved(at, at + count - 1);
            } else if (turn % 97 == 0) {
                index.start();
            } else {
                const int at = rng.bounded(int(list.size()));
                list[at] = row(text());
                index.rowsChanged(KeywordRowIndex::over(list), at, at);
            }
            compareWithFresh(index, list);
            if (QTest::currentTestFailed()) {
                QFAIL(qPrintable(QStringLiteral("after turn %1").arg(turn)));
            }
        }
        QVERIFY(completions > 0);
        while (!index.step(KeywordRowIndex::over(list), 5)) {
        }
        QCOMPARE(index.indexedRows(), list.size());
        compareWithFresh(index, list);
    }
};

QTEST_APPLESS_MAIN(TestKeywordRowIndex)
#include "tst_KeywordRowIndex.moc"
