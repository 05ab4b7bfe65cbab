// The keyword order and the keyword index of a transcript's rows.
#include "transcript/KeywordIndex.h"
#include "transcript/KeywordOrder.h"
#include "transcript/MobileLineObject.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

namespace {

// Checks how keywords are ordered, which words of a row count, and which row positions the index
// keeps for each word. The helpers turn short texts into the row objects the index reads. An index
// takes lines only after build() or start(); from then on rowsInserted() and rowsRemoved() shift
// the stored positions, and addLine() enters the words of a row. The last test mixes these calls
// at random and compares the outcome with an index built in one go.
MobileLineObject row(const QString &text, int line = 1)
{
    return MobileLineObject(amf::Value::record({{"buffer", text}, {"pagenum", 1}, {"linenum", line}}));
}

QList<MobileLineObject> rows(const QStringList &texts)
{
    QList<MobileLineObject> out;
    for (const QString &t : texts) {
        out << row(t, int(out.size()) + 1);
    }
    return out;
}

// The parentheses of this call keep the commas of a braced list from splitting the arguments of
// QCOMPARE.
QList<int> ints(std::initializer_list<int> l)
{
    return QList<int>(l);
}

} // namespace

class TestKeywordIndex : public QObject {
    Q_OBJECT
private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("sorted");
        QTest::addRow("letters before digits, numbers by value")
            << QStringList{"zebra", "10", "apple", "9"} << QStringList{"apple", "zebra", "9", "10"};
        QTest::addRow("digit words that are no numbers stand in code order")
            << QStringList{"2nd", "10:30"} << QStringList{"10:30", "2nd"};
        // Comparing by value only when both words are numbers would make a circle: 9 before 10 by
        // value, 10 before 2nd and 2nd before 9 by character. Putting all plain numbers first
        // breaks it.
        QTest::addRow("plain numbers before other digit words (10, 2nd, 9 has no cycle)")
            << QStringList{"2nd", "10", "9"} << QStringList{"9", "10", "2nd"};
        // 007 and 7 have the same value, so the text must settle their order.
        QTest::addRow("fractions and leading zeros read as numbers")
            << QStringList{"10", "3.5", "007", "7"} << QStringList{"3.5", "007", "7", "10"};
        QTest::addRow("apostrophe and period words before letters")
            << QStringList{"bob", "'til", ".net", "abe"} << QStringList{"'til", ".net", "abe", "bob"};
        QTest::addRow("a trailing period is not a number")
            << QStringList{"5.", "6"} << QStringList{"6", "5."};
        // Both long words exceed what a double can hold (about 1.8e308), so value cannot separate
        // them. They fall back to character order, where 1 comes before 9 even though the word of
        // ones is longer.
        QTest::addRow("numbers too long for a double stay ordered")
            << QStringList{QString(400, u'9'), QString(401, u'1'), "12"}
            << QStringList{"12", QString(401, u'1'), QString(400, u'9')};
    }
    void order()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, sorted);
        // std::sort does not keep the order of equal items, so the expected lists hold only
        // because no two different words compare as equal.
        std::sort(words.begin(), words.end(), KeywordOrder());
        QCOMPARE(words, sorted);
    }

    // Irreflexive, asymmetric and transitive over a mixed set of words: what
    // std::sort needs of its order.
    void orderIsStrictAndTotal()
    {
        // Includes words of equal value but different text, such as 7, 007 and 7.0, where a tie
        // would be easiest to miss.
        const QStringList words{"",    "a",    "zebra", "'em", ".5",   "10",  "9",    "2nd", "10:30", "3.5",
                                "007", "7",    "7.0",   "1a",  "1;2",  "99.", "0",    "00",  "abc",   "Abc",
                                "19",  "2",    "100",   "1e5", "5.5.5", "x9", "9x",   "01",  ":",     ";x"};
        for (const QString &a : words) {
            QVERIFY2(!KeywordOrder::less(a, a), qPrintable(a));
            for (const QString &b : words) {
                if (a != b) {
                    // Exactly one direction must hold for two different words; both false would be
                    // a tie, both true a contradiction.
                    QVERIFY2(KeywordOrder::less(a, b) != KeywordOrder::less(b, a), qPrintable(a + " ~ " + b));
                }
                // With 30 words this tries 27000 triples, enough to find a circle among the
                // different kinds of word.
                for (const QString &c : words) {
                    if (KeywordOrder::less(a, b) && KeywordOrder::less(b, c)) {
                        QVERIFY2(KeywordOrder::less(a, c), qPrintable(a + " < " + b + " < " + c));
                    }
                }
            }
        }
    }

    // Words come out in lower case and in the order they are first met, not sorted. The period
    // after "sharp" goes, while the colon inside 10:30 stays.
    void noiseWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addRow("the is noise") << "the witness" << QStringList{"witness"};
        QTest::addRow("two blanks give no empty word") << "Objection  sustained" << QStringList{"objection", "sustained"};
        QTest::addRow("every noise kind dropped") << "I would have said it's yours" << QStringList{};
        QTest::addRow("a word twice is listed once") << "stop stop stop" << QStringList{"stop"};
        QTest::addRow("times keep their colon") << "at 10:30 sharp." << QStringList{"10:30", "sharp"};
    }
    void noiseWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(KeywordIndex::noiseList().size(), 151);
        // The empty string is itself a noise entry, in keeping with two blanks giving no word.
        QCOMPARE(KeywordIndex::noiseList().first(), QString());
        QCOMPARE(KeywordIndex::wordsOf(row(text)), words);
    }

    void buildAddRemove()
    {
        KeywordIndex index;
        index.addLine(row("ignored before the index exists"), 0);
        QVERIFY(!index.exists());
        QVERIFY(index.words().isEmpty());

        const auto lines = rows({"zebra apple", "apple 10 apple", "9 zebra", "the"});
        index.build(lines);
        QCOMPARE(index.words(), (QStringList{"apple", "zebra", "9", "10"}));
        // Row 1 holds "apple" twice, yet its position is listed once.
        QCOMPARE(index.positionsText("apple"), QString("0,1"));
        QCOMPARE(index.positionsText("zebra"), QString("0,2"));
        QVERIFY(!index.words().contains("the"));

        // Building again does nothing while the index exists.
        index.build(rows({"other"}));
        QVERIFY(!index.words().contains("other"));

        // Adding a position already listed keeps it once.
        index.addLine(lines[1], 1);
        QCOMPARE(index.positions("apple"), ints({0, 1}));

        // Takes the words of this row away from position 2 without moving other rows. "zebra"
        // keeps position 0, and "9" has none left, so it disappears.
        index.removeLine(lines[2], 2);
        QCOMPARE(index.positions("zebra"), ints({0}));
        QVERIFY(!index.words().contains("9"));
        // Matching ignores case and looks anywhere inside a word; an empty search gives the full
        // list.
        QCOMPARE(index.matching("PL"), QStringList{"apple"});
        QCOMPARE(index.matching(""), index.words());

        index.drop();
        QVERIFY(!index.exists());
        QVERIFY(index.words().isEmpty());
    }

    void positionsFollowInsertAndRemove()
    {
        KeywordIndex index;
        index.build(rows({"alpha", "beta", "gamma", "alpha beta"}));
        // Two rows inserted before "gamma".
        index.rowsInserted(2, 2);
        // The arguments are a position and a count. Positions from 2 on grow by 2, so "gamma" goes
        // from 2 to 4 and the last row from 3 to 5.
        QCOMPARE(index.positions("gamma"), ints({4}));
        QCOMPARE(index.positions("alpha"), ints({0, 5}));
        QCOMPARE(index.positions("beta"), ints({1, 5}));
        // Rows 1 to 3 removed: "beta" at 1 goes, later positions move up.
        index.rowsRemoved(1, 3);
        // Positions past the removed rows drop by 3: 5 becomes 2 and 4 becomes 1.
        QCOMPARE(index.positions("beta"), ints({2}));
        QCOMPARE(index.positions("gamma"), ints({1}));
        QCOMPARE(index.positions("alpha"), ints({0, 2}));
        // Removing the last row holding a word takes the word away.
        index.rowsRemoved(1, 1);
        QVERIFY(!index.words().contains("gamma"));
        // Inserting after every position changes nothing.
        index.rowsInserted(10, 5);
        // The 2 of "alpha" became 1 when row 1 was removed; the insertion at 10 lies beyond it.
        QCOMPARE(index.positions("alpha"), ints({0, 1}));
    }

    // The second argument is the number of rows, and positions at or past it are left out: 7 is
    // missing with 3 rows and present with 8.
    void locationsNeverPassTheEnd()
    {
        KeywordIndex index;
        index.start();
        index.addLine(row("exhibit"), 0);
        index.addLine(row("exhibit"), 7);
        QCOMPARE(index.locations("exhibit", 3), ints({0}));
        QCOMPARE(index.locations("exhibit", 8), ints({0, 7}));
        QVERIFY(index.locations("missing", 8).isEmpty());
    }

    // A long random run of adds, removes and shifts agrees with an index
    // built afresh from the rows as they stand.
    void shiftsAgreeWithARebuild()
    {
        // The fixed seed repeats the same run each time, so a failure can be reproduced.
        QRandomGenerator rng(16);
        const QStringList vocab{"alpha", "beta", "gamma", "10", "9", "2nd", "delta"};
        QList<MobileLineObject> list;
        KeywordIndex index;
        index.start();
        for (int step = 0; step < 400; ++step) {
            const int op = rng.bounded(3);
            // Two of three draws insert, so the list tends to grow. An empty list forces an
            // insert, as there is no row to remove.
            if (op < 2 || list.isEmpty()) {
                const int at = rng.bounded(int(list.size()) + 1);
                const MobileLineObject r = row(vocab[rng.bounded(vocab.size())] + " " + vocab[rng.bounded(vocab.size())]);
                // The shift must come before addLine, or the new row's own position would be moved
                // along with the later ones.
                index.rowsInserted(at, 1);
                list.insert(at, r);
                index.addLine(r, at);
            } else {
                const int at = rng.bounded(int(list.size()));
                index.rowsRemoved(at, 1);
                list.removeAt(at);
            }
        }
        KeywordIndex fresh;
        fresh.build(list);
        QCOMPARE(index.words(), fresh.words());
        for (const QString &w : fresh.words()) {
            // Rows were added in random order, so these positions are sorted first. The fresh
            // index read the rows from top to bottom and is compared as it stands.
            QList<int> a = index.positions(w), b = fresh.positions(w);
            std::sort(a.begin(), a.end());
            QCOMPARE(a, b);
        }
    }
};

// No application object is created; the index and the order are tested without an event loop.
QTEST_APPLESS_MAIN(TestKeywordIndex)
#include "tst_KeywordIndex.moc"
