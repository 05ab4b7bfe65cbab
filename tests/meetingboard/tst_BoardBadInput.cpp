// Hostile or broken slots: unknown tools, property ids out of range, values
// of the wrong types, huge strokes and depths. Each is applied without a
// crash and leaves the model bounded.
#include "BoardFixture.h"

#include "meetingboard/DisplayNode.h"
#include "meetingboard/RuntimeLayer.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/tools/Freehand.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

using namespace meetingboard;

namespace {
using Slots = QList<std::pair<QString, Value>>;

// Gives a complete rectangle: tool id 2 in the slot named by the id alone, then the properties in
// the slots ".0" to ".7", among them x 10, y 20, width 30 and height 40. The depth is a Value and
// not an int, so that a test can put text, a fraction or infinity there.
Slots rectangle(const QString &id, Value depth)
{
    return {{id, 2}, {id + ".0", 10}, {id + ".1", 20}, {id + ".2", depth}, {id + ".3", 30}, {id + ".4", 40},
            {id + ".5", 1}, {id + ".6", 0}, {id + ".7", -1}};
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a slot with the suffix _data
// supplies rows. Every test body builds its own BoardFixture, so a row cannot profit or suffer
// from the shapes of an earlier one.
class BoardBadInput : public QObject {
    Q_OBJECT
private slots:
    // `shapes` is the number of entries expected in the model and `pending` the number of
    // properties that wait in the first of them. A rejected slot must leave no entry, while a
    // valid property of a shape not yet drawn may wait.
    void ignoredSlots_data()
    {
        QTest::addColumn<Slots>("slotValues");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<int>("pending");
        QTest::addRow("unknown tool id") << Slots{{"s", 99}} << 0 << 0;
        QTest::addRow("tool id as text that is no number") << Slots{{"s", "rect"}} << 0 << 0;
        QTest::addRow("fractional tool id") << Slots{{"s", 2.5}} << 0 << 0;
        QTest::addRow("negative tool id") << Slots{{"s", -1}} << 0 << 0;
        QTest::addRow("the select tool makes no shapes") << Slots{{"s", 0}, {"s.2", 0}} << 1 << 1;
        QTest::addRow("tool id as a list") << Slots{{"s", Value::list({1, 2})}} << 0 << 0;
        QTest::addRow("property id out of range") << Slots{{"s.99", 1}, {"s.-1", 1}, {"s.1e9", 1}} << 0 << 0;
        QTest::addRow("property id no number") << Slots{{"s.x", 1}, {"s.", 1}, {"s.2.5", 1}} << 0 << 0;
        QTest::addRow("empty sID") << Slots{{"", 2}, {".0", 1}} << 0 << 0;
        // Three values for property 3 arrive before any tool id. They share one pending entry, so
        // repeating a slot cannot make the model grow.
        QTest::addRow("repeated pending id keeps one") << Slots{{"s.3", 1}, {"s.3", 2}, {"s.3", 3}} << 1 << 1;
        // The property waits first, then tool id 42 turns out to be unknown: the entry stays with
        // its one pending property and nothing reaches the runtime layer.
        QTest::addRow("pending of an unknown tool never draws") << Slots{{"s.3", 1}, {"s", 42}} << 1 << 1;
    }
    void ignoredSlots()
    {
        QFETCH(Slots, slotValues);
        QFETCH(int, shapes);
        QFETCH(int, pending);
        BoardFixture board;
        board.syncAll(slotValues);
        QCOMPARE(board.shapes().getShapes().size(), shapes);
        // first() needs a list that is not empty, so rows that expect no shape skip this check.
        if (shapes)
            QCOMPARE(board.shapes().getShapes().first()->pendingCount(), pending);
        QCOMPARE(board.runtime()->childCount(), 0);
    }

    void wrongTypesDrawWithoutCrashing_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<Slots>("props");
        // x is a record and y is text, but the depth is a valid 0, so these rows test how bad
        // values are drawn and not where the shape is placed.
        const Slots common = {{"s.0", Value::record({{"x", 1}})}, {"s.1", "twelve"}, {"s.2", 0}};
        QTest::addRow("rectangle of lists") << 2
            << common + Slots{{"s.3", Value::list()}, {"s.4", true}, {"s.5", "wide"}, {"s.6", "zz"}, {"s.7", Value::list()}};
        QTest::addRow("line of NaN") << 1
            << common + Slots{{"s.3", std::nan("")}, {"s.4", INFINITY}, {"s.5", -5}, {"s.6", 1e300}, {"s.7", "2"}};
        // Property 8 carries the corner count here. Drawn as given it would need a billion
        // commands, which the limit at the end of the test rules out.
        QTest::addRow("polygon of 1e9 corners") << 5
            << common + Slots{{"s.3", 100}, {"s.4", 100}, {"s.5", 1}, {"s.6", 0}, {"s.7", 0}, {"s.8", 1e9}};
        QTest::addRow("polygon of no corners") << 5
            << common + Slots{{"s.3", 100}, {"s.4", 100}, {"s.5", 1}, {"s.6", 0}, {"s.7", 0}, {"s.8", 0}};
        QTest::addRow("wedge of 1e12 degrees") << 9
            << common + Slots{{"s.3", 100}, {"s.4", 100}, {"s.5", 1}, {"s.6", 0}, {"s.7", 0}, {"s.8", 1e12}};
        QTest::addRow("freehand of a number") << 6
            << common + Slots{{"s.3", 1}, {"s.4", 0}, {"s.5", 7}};
        QTest::addRow("freehand of broken points") << 6
            << common + Slots{{"s.3", 1}, {"s.4", 0}, {"s.5", Value::list({1, "a", Value::record({{"x", "q"}})})}};
        QTest::addRow("text of a list and a huge box") << 7
            << common + Slots{{"s.3", 1e12}, {"s.4", -1e12}, {"s.5", "red"}, {"s.6", Value::list({1})}, {"s.7", 5}, {"s.8", -3}};
        QTest::addRow("stamp of a text type") << 8
            << common + Slots{{"s.3", 40}, {"s.4", 40}, {"s.5", 0}, {"s.6", "five"}};
        QTest::addRow("image of a number address") << 10
            << common + Slots{{"s.3", -1e9}, {"s.4", 1e9}, {"s.5", 12}, {"s.6", 1}, {"s.7", 0}};
    }
    void wrongTypesDrawWithoutCrashing()
    {
        QFETCH(int, tool);
        QFETCH(Slots, props);
        BoardFixture board;
        // The tool id goes first and the properties follow. Wrong types still count as received,
        // so the shape must be complete and drawn.
        board.syncAll(Slots{{"s", tool}} + props);
        ShapePtr s = board.shapes().getShape("s");
        QVERIFY(s && s->isDrawn);
        // The image is declared before the painter so that the painter is destroyed first, as
        // QPainter requires of its device. The pixels are never compared: rendering only has to
        // get through the paint code.
        QImage target(64, 64, QImage::Format_ARGB32);
        QPainter painter(&target);
        board.scene().render(&painter, QRectF(0, 0, 64, 64), QRectF(0, 0, 64, 64));
        QVERIFY(s->sprite->graphics().commands().size() < 200);
    }

    void freehandOfAMillionPointsIsSampled()
    {
        BoardFixture board;
        Value points = Value::list();
        // Fills the list in place and reserves it once, which avoids repeated growth over a
        // million points.
        QList<Value> &items = points.itemsRef();
        items.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            items.append(Value::record({{"x", i % 700}, {"y", i % 500}}));
        board.syncAll({{"f", 6}, {"f.0", 0}, {"f.1", 0}, {"f.2", 0}, {"f.3", 1}, {"f.4", 0}, {"f.5", points}});
        DisplayNode *node = board.shapes().getShape("f")->sprite;
        QVERIFY(node);
        // The bound follows the sampling limit and leaves room for two commands beyond it, so a
        // million points cost no more than the limit allows.
        QVERIFY(node->graphics().commands().size() <= size_t(Freehand::kMaxDrawnPoints) + 2);
        // The last index is 999999, and 999999 % 700 is 399. Sampling at a fixed step could miss
        // that point and end the stroke early.
        QCOMPARE(node->graphics().commands().back().a, double(999999 % 700)); // the stroke still ends at its last point
    }

    void invalidDepthsGoOnTop_data()
    {
        QTest::addColumn<Value>("depth");
        QTest::addRow("1e9") << Value(1e9);
        QTest::addRow("negative") << Value(-1);
        QTest::addRow("fractional") << Value(2.5);
        QTest::addRow("not a number") << Value("deep");
        QTest::addRow("infinite") << Value(INFINITY);
    }
    void invalidDepthsGoOnTop()
    {
        QFETCH(Value, depth);
        BoardFixture board;
        board.syncAll(rectangle("a", 1));
        // Only the depth differs from a normal rectangle. Taking 1e9 as an index would make the
        // layer grow to reach it; the count of 2 shows that it did not.
        board.syncAll(rectangle("b", depth));
        QCOMPARE(board.runtime()->childCount(), 2); // no placeholders for the bad depth
        QCOMPARE(board.runtime()->topCount(), 1);
        DisplayNode *b = board.shapes().getShape("b")->sprite;
        QVERIFY(b->isVisible());
        QVERIFY(b->zValue() > board.shapes().getShape("a")->sprite->zValue());
        // A valid depth later takes it into the indexes.
        board.syncAll({{"b.2", 0}});
        QCOMPARE(board.runtime()->childAt(0), b);
        QCOMPARE(board.runtime()->topCount(), 0);
        // One shape goes by itself and the other through clear(), so both ways of removal must
        // take the node out of the layer.
        board.shapes().removeShape(board.shapes().getShape("a"));
        board.shapes().clear();
        QCOMPARE(board.runtime()->childCount(), 0);
    }
};

// The fixture can hold widgets, which need the application object that this macro creates. The moc
// file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(BoardBadInput)
#include "tst_BoardBadInput.moc"
