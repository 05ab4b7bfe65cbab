// The board's shape model: property bags, synced slots in any order, depths
// as layer indexes, staged selection, saving and its debounce.
#include "BoardFixture.h"

#include "clock/Clock.h"
#include "clock/FrameTicker.h"
#include "meetingboard/CallDelay.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/GroupPropertyBag.h"
#include "meetingboard/RuntimeLayer.h"
#include "meetingboard/ShapeChangeEvent.h"
#include "meetingboard/ShapeClone.h"
#include "meetingboard/ShapeRef.h"

#include <QtTest>
#include <cmath>

using namespace meetingboard;

namespace {

using Slots = QList<std::pair<QString, Value>>;

// Every slot of a Rectangle (tool 2) with id `id` at depth `depth`.
Slots rectangle(const QString &id, double depth, double x = 10, double y = 20)
{
    // The type comes first, so the slots after it can be turned into properties at once. Tests
    // that need them to wait build their own lists.
    return {{id, 2}, {id + ".0", x}, {id + ".1", y}, {id + ".2", depth}, {id + ".3", 30}, {id + ".4", 40},
            {id + ".5", 1}, {id + ".6", 0xFF0000}, {id + ".7", -1}};
}

// The layer's children as text: node sIDs, "_" for placeholders.
QString layerText(RuntimeLayer *layer)
{
    // childAt gives null for an index that only holds a place, so the string shows the gaps
    // between the depths as well as the order.
    QStringList out;
    for (int i = 0; i < layer->childCount(); ++i) {
        DisplayNode *n = layer->childAt(i);
        out << (n ? n->shape->sID : QStringLiteral("_"));
    }
    return out.join(QLatin1Char(' '));
}

// Time moves one frame per step, because the delayed calls under test count frames and not
// milliseconds.
void stepFrames(clk::VirtualClock &clock, int frames)
{
    for (int i = 0; i < frames; ++i)
        clock.advance(clk::FrameTicker::kFrameMs);
}

} // namespace

class BoardShapeModel : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and before each data row, so delayed work starts from a fresh clock
    // that moves only when a test advances it.
    void init()
    {
        m_clock = std::make_unique<clk::VirtualClock>();
        clk::Clock::install(m_clock.get());
    }
    void cleanup()
    {
        // The clock is uninstalled before it is destroyed, since Clock was given only a bare
        // pointer to it. This also runs after a failed test.
        clk::Clock::install(nullptr);
        m_clock.reset();
    }

    // The dirty list decides what a save sends, so a value that did not really change must not
    // enter it.
    void bagMarksChangesOnceAndComparesAfterConversion()
    {
        PropertyBag bag;
        bag.setProperty("width", 5);
        bag.setProperty("width", 5);
        bag.setProperty("width", "5"); // the same after conversion
        bag.setProperty("height", Value(nullptr));
        bag.setProperty("height", 0); // a null stored value always counts as changed
        // Names stand in the order of their first change, and "height" appears once although it
        // was set twice.
        QCOMPARE(*bag.getDirty(), QStringList({"width", "height"}));
        bag.clearDirty();
        // clearDirty empties the list but keeps the values, so 6 is compared with the stored 5.
        bag.setProperty("width", 6);
        QCOMPARE(*bag.getDirty(), QStringList({"width"}));
    }

    // The default replaces values that a script would treat as false, not just missing ones, so a
    // stored 0 is lost to it. The text "0" is not empty and therefore counts as a value.
    void bagDefault_data()
    {
        QTest::addColumn<Value>("stored");
        QTest::addColumn<bool>("fallsBack");
        QTest::addRow("missing") << Value() << true;
        QTest::addRow("null") << Value(nullptr) << true;
        QTest::addRow("false") << Value(false) << true;
        QTest::addRow("zero") << Value(0) << true;
        QTest::addRow("not a number") << Value(std::nan("")) << true;
        QTest::addRow("empty text") << Value("") << true;
        QTest::addRow("seven") << Value(7) << false;
        QTest::addRow("text zero") << Value("0") << false;
        QTest::addRow("true") << Value(true) << false;
    }
    void bagDefault()
    {
        QFETCH(Value, stored);
        QFETCH(bool, fallsBack);
        PropertyBag bag;
        // An undefined value is not stored at all, so the "missing" row tests a name the bag has
        // never seen.
        if (!stored.isUndefined())
            bag.setProperty("v", stored);
        const Value got = bag.getPropertyDefault("v", "fallback");
        QCOMPARE(got.isString() && got.toString() == "fallback", fallsBack);
    }

    // A group bag stores nothing of its own: reads come from the first member, and writes go
    // through to the members' bags, where they are marked as changed.
    void groupBagReadsFirstAndWritesAll()
    {
        auto a = std::make_shared<ShapeRef>("a"), b = std::make_shared<ShapeRef>("b");
        a->propertyBag().store("fillColor", 1);
        b->propertyBag().store("fillColor", 2);
        GroupPropertyBag group({a, b});
        QCOMPARE(group.getProperty("fillColor").toInt(), 1);
        group.setProperty("fillColor", 3);
        QCOMPARE(b->propertyBag().getProperty("fillColor").toInt(), 3);
        QVERIFY(a->propertyBag().isPropertyDirty("fillColor"));
        QVERIFY(b->propertyBag().isPropertyDirty("fillColor"));
        QVERIFY(!group.isDirty());
        // getDirty returns a pointer and a group has no list to point to, so a caller must test it
        // before use.
        QCOMPARE(group.getDirty(), nullptr);
    }

    void cloneCopiesTypeAndValuesSharingCompounds()
    {
        BoardFixture board;
        const Value points = Value::list({Value::record({{"x", 1}, {"y", 2}})});
        // Compound values are compared by payload id below: the same id means that the clone and
        // the shape refer to one list, not to two equal ones.
        board.syncAll({{"f", 6}, {"f.0", 3}, {"f.1", 4}, {"f.2", 0}, {"f.3", 2}, {"f.4", 0}, {"f.5", points}});
        const ShapeClone clone(*board.shapes().getShape("f"));
        QCOMPARE(clone.shapeType, 6);
        QCOMPARE(clone.propertyBag.getProperty("x").toInt(), 3);
        QCOMPARE(clone.propertyBag.getProperty("points").payloadId(), points.payloadId());
        // The clone starts with no marks, so the values it copied do not count as changes.
        QVERIFY(!clone.propertyBag.isDirty());
    }

    // What a slot's number means depends on the tool: ".6" is a Text's text but a colour for a
    // Rectangle. Values that arrive before the type can therefore only be kept, not named.
    void propertiesBeforeTypeWaitThenDrawOnceComplete()
    {
        BoardFixture board;
        int newShapes = 0;
        QObject context;
        board.events.addEventListener(events::ShapeEvent::NEW_SHAPE, &context, [&](const BoardEvent &) { ++newShapes; });
        board.syncAll({{"s1.0", 100}, {"s1.1", 50}, {"s1.3", 30}});
        ShapePtr s = board.shapes().getShape("s1");
        QVERIFY(s);
        QCOMPARE(s->pendingCount(), 3);
        QVERIFY(!s->isDrawn);
        // With the type known, the three kept values go into the bag under their names: ".0"
        // becomes x and ".3" becomes width.
        board.syncAll({{"s1", 2}});
        QCOMPARE(s->pendingCount(), 0);
        QCOMPARE(s->propertyBag().getProperty("x").toInt(), 100);
        QCOMPARE(s->propertyBag().getProperty("width").toInt(), 30);
        // Synced values must not count as changes, or the next save would send the server its own
        // data.
        QVERIFY(!s->propertyBag().isDirty());
        QVERIFY(!s->isDrawn); // height, line and fill and depth still missing
        // Everything but ".7" is now there, and a single missing slot is enough to hold back both
        // the drawing and the event.
        board.syncAll({{"s1.2", 0}, {"s1.4", 20}, {"s1.5", 2}, {"s1.6", 0}});
        QVERIFY(!s->isDrawn);
        QCOMPARE(newShapes, 0);
        board.syncAll({{"s1.7", 0x00FF00}});
        QVERIFY(s->isDrawn);
        QCOMPARE(newShapes, 1);
        QCOMPARE(s->sprite->pos(), QPointF(100, 50));
        QCOMPARE(s->sprite->graphics().pathString(), "M 0 0; L 0 20; L 30 20; L 30 0; L 0 0");
        // The right edge is 100 + 30, plus 1 for the half of the 2 wide stroke that lies outside
        // the box.
        QCOMPARE(board.stageFake.layoutSize.width(), 131.); // the content's right edge, the stroke included
    }

    // A depth is an index into the layer's children, so shapes arriving in any order find their
    // place only if the gaps below them are filled.
    void depthsAreLayerIndexesWithPlaceholders()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 3));
        QCOMPARE(layerText(board.runtime()), "_ _ _ a");
        board.syncAll(rectangle("b", 1));
        QCOMPARE(layerText(board.runtime()), "_ b _ a");
        board.shapes().removeShape(board.shapes().getShape("b"));
        // Removal leaves a placeholder behind. Closing the gap would move "a" down to index 2,
        // away from its synced depth of 3.
        QCOMPARE(layerText(board.runtime()), "_ _ _ a");
        QCOMPARE(board.runtime()->childAt(3)->zValue(), 3.);
        board.syncAll({{"a.2", 5}});
        QCOMPARE(layerText(board.runtime()), "_ _ _ _ _ a");
    }

    void repeatedDepthWaitsInsteadOfEvicting()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 1));
        board.syncAll(rectangle("b", 1));
        QCOMPARE(layerText(board.runtime()), "_ a");
        // The second shape stays hidden and out of the layer while it waits, so the first keeps
        // its place.
        QVERIFY(!board.shapes().getShape("b")->sprite->isVisible());
        QCOMPARE(board.runtime()->waitingCount(), 1);
        // The server swaps them: b's move arrives first and waits, a's frees index 1.
        board.syncAll({{"b.2", 2}});
        QCOMPARE(layerText(board.runtime()), "_ a b");
        // Both slots come in one sync. "b" gives up index 2 and waits for 1, "a" then moves to 2,
        // and that lets "b" in; neither is lost although both want a taken index on the way.
        board.syncAll({{"b.2", 1}, {"a.2", 2}});
        QCOMPARE(layerText(board.runtime()), "_ b a");
        QCOMPARE(board.runtime()->waitingCount(), 0);
    }

    // The selection is refreshed once when the sync is done, not once per slot, so three changed
    // slots give a single entry.
    void syncOfSelectedShapeRefocusesOnce()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 0));
        board.selectionFake.selected = {board.shapes().getShape("a")};
        board.selectionFake.log.clear();
        board.syncAll({{"a.0", 11}, {"a.3", 31}, {"a.6", 0}});
        QCOMPARE(board.selectionFake.log, QStringList({"refocus"}));
        // The set of changed shapes is emptied after the refresh, or the next sync would refresh
        // the selection again for nothing.
        QCOMPARE(board.shapes().changedCount(), 0);
    }

    void shapeChangeCarriesNameAndCurrentValue()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 0));
        QStringList seen;
        QObject context;
        board.events.listen<ShapeChangeEvent>(ShapeChangeEvent::SHAPE_CHANGE, &context, [&](const ShapeChangeEvent &e) {
            seen << e.property + "=" + e.value().toString();
        });
        // A Rectangle registers no slot 40, so that value is passed over and raises no event.
        board.syncAll({{"a.7", 255}, {"a.40", 1}});
        QCOMPARE(seen, QStringList({"fillColor=255"}));
    }

    // The server's answer to a new shape or a paste may come before or after the shape's slots, so
    // a requested selection waits until the shapes it names are drawn.
    void stagedSelection()
    {
        BoardFixture board;
        // The answer of "p" before the slots: selected when drawn.
        board.shapes().stagedFocus("a");
        QVERIFY(board.selectionFake.log.isEmpty());
        board.syncAll(rectangle("a", 0));
        QCOMPARE(board.selectionFake.log, QStringList({"focus a"}));
        // After the slots: at once.
        board.syncAll(rectangle("b", 1));
        board.shapes().stagedFocus("b");
        QCOMPARE(board.selectionFake.log.last(), "focus b");
        // A paste of three of which two are drawn: nothing until the third.
        board.syncAll(rectangle("c", 2));
        board.selectionFake.log.clear();
        board.shapes().stagedFocusMultiple({"b", "c", "d"});
        QVERIFY(board.selectionFake.log.isEmpty());
        board.syncAll(rectangle("d", 3));
        // The three are selected in one call and in the order asked for, not in the order they
        // were drawn.
        QCOMPARE(board.selectionFake.log, QStringList({"focus b,c,d"}));
    }

    void savesSendDirtyPropertiesById()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 0));
        ShapePtr a = board.shapes().getShape("a");
        // Fill is changed before width, and the update keeps that order: "7=255,3=90" follows the
        // changes, not the slot numbers.
        a->propertyBag().setProperty("fillColor", 0x0000FF);
        a->propertyBag().setProperty("width", 90);
        a->save();
        a->save(); // saving never empties the dirty list
        QCOMPARE(board.connectionFake.updates.size(), 2);
        QCOMPARE(board.connectionFake.updates[0].sID, "a");
        QCOMPARE(board.connectionFake.updates[0].text(), "7=255,3=90");
        QCOMPARE(board.connectionFake.updates[1].text(), "7=255,3=90");
        QVERIFY(board.connectionFake.registrations.isEmpty());
        // A synced slot of the shape empties the list.
        board.syncAll({{"a.3", 90}});
        // Only slot 3 came back, yet the fill's mark is gone too: the sync cleared the whole list,
        // so nothing is left to send.
        a->save();
        QCOMPARE(board.connectionFake.updates.size(), 2);

        auto local = std::make_shared<ShapeRef>(QString());
        local->_owner = &board;
        // A local shape gets no type slot, so its type and tool are set by hand; without a tool
        // its properties would have no slot numbers.
        local->setShapeType(2, board.toolManager()->getTool(2));
        local->propertyBag().setProperty("width", 4);
        local->save();
        QCOMPARE(board.connectionFake.updates.size(), 2); // the shape being drawn has no sID yet
    }

    void saveLeavesOutNamesTheToolDoesNotRegister()
    {
        BoardFixture board;
        board.syncAll({{"f", 6}, {"f.0", 0}, {"f.1", 0}, {"f.2", 0}, {"f.3", 2}, {"f.4", 0}, {"f.5", Value::list()}});
        ShapePtr f = board.shapes().getShape("f");
        f->propertyBag().setProperty("width", -10); // a flip writes a width a stroke does not have
        f->propertyBag().setProperty("x", 4);
        f->save();
        // A name without a slot number is skipped and the rest of the update still goes out, here
        // x as slot 0.
        QCOMPARE(board.connectionFake.updates.last().text(), "0=4");
    }

    // This save waits for a pause of three frames and registers the values it sends, which the
    // plain save does not do.
    void debouncedSaveRegistersEchoesAndBatches()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 0));
        ShapePtr a = board.shapes().getShape("a");
        a->propertyBag().setProperty("width", 50);
        a->saveWithoutSync();
        // Two frames are one short of the delay, so the first request is still open when the next
        // one replaces it.
        stepFrames(*m_clock, 2);
        QVERIFY(board.connectionFake.updates.isEmpty());
        a->propertyBag().setProperty("height", 60);
        a->saveWithoutSync(); // supersedes the first
        stepFrames(*m_clock, 3);
        QCOMPARE(board.connectionFake.updates.size(), 1);
        // The list is read when the save runs, not when it was asked for, so one update carries
        // both properties.
        QCOMPARE(board.connectionFake.updates[0].text(), "3=50,4=60");
        QCOMPARE(board.connectionFake.registrations.size(), 2);
        QCOMPARE(board.connectionFake.registrations[0].slot, "a.3");
        QCOMPARE(board.connectionFake.registrations[1].slot, "a.4");
        QCOMPARE(board.connectionFake.registrations[1].value.toInt(), 60);
        QCOMPARE(board.connectionFake.registrations[1].shape, a.get());
    }

    // A repeated call replaces the one before it and starts the wait again. So that steady calls
    // cannot put the work off for ever, the third call runs at once.
    void callDelayRunsOnThirdFrameOrThirdCall()
    {
        CallDelay delay;
        QStringList ran;
        delay.call([&] { ran << "one"; });
        stepFrames(*m_clock, 2);
        QVERIFY(ran.isEmpty());
        stepFrames(*m_clock, 1);
        // A run from the tick does not set the count of calls back, which is why "three" below is
        // the third call and runs without waiting.
        QCOMPARE(ran, QStringList({"one"})); // the first call, from the tick
        delay.call([&] { ran << "two"; });
        stepFrames(*m_clock, 3);
        QCOMPARE(ran, QStringList({"one", "two"}));
        delay.call([&] { ran << "three"; }); // third call since the last immediate run
        QCOMPARE(ran, QStringList({"one", "two", "three"}));

        CallDelay burst;
        QStringList burstRan;
        burst.call([&] { burstRan << "a"; });
        stepFrames(*m_clock, 1);
        burst.call([&] { burstRan << "b"; });
        stepFrames(*m_clock, 1);
        burst.call([&] { burstRan << "c"; });
        // "a" and "b" are replaced before their third frame and never run; only the newest call
        // survives a burst.
        QCOMPARE(burstRan, QStringList({"c"}));
        stepFrames(*m_clock, 5);
        QCOMPARE(burstRan, QStringList({"c"}));
        // Both delays have left the ticker once they have nothing to run, so an idle one costs no
        // ticks.
        QCOMPARE(clk::FrameTicker::instance().subscriberCount(), 0);
    }

    void removeAndClear()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 0));
        // Two slots are too few to draw a Rectangle, so "b" is known to the board but has no place
        // in the layer.
        board.syncAll({{"b.0", 1}, {"b", 2}}); // never drawn
        QStringList deleted;
        int selectionChanges = 0;
        QObject context;
        board.events.listen<events::ShapeEvent>(events::ShapeEvent::SHAPE_DELETED, &context,
                                                [&](const events::ShapeEvent &e) { deleted << e.shape->sID; });
        board.events.addEventListener(WhiteboardEvent::SELECTION_CHANGE, &context, [&](const BoardEvent &) { ++selectionChanges; });
        board.shapes().removeShape(board.shapes().getShape("b"));
        QCOMPARE(layerText(board.runtime()), "a");
        // The event is sent for a shape that was never drawn too, and listeners can still read its
        // id from it.
        QCOMPARE(deleted, QStringList({"b"}));
        QVERIFY(!board.shapes().getShape("b"));
        QCOMPARE(board.toolController()->selectedTool(), "Select");
        board.shapes().clear();
        // Clearing takes the placeholders away as well, whereas removing a single shape leaves
        // one.
        QCOMPARE(board.runtime()->childCount(), 0);
        QVERIFY(board.shapes().getShapes().isEmpty());
        // The count covers the removal and the clearing together, so only one of the two announces
        // a change of selection.
        QCOMPARE(selectionChanges, 1);
        QVERIFY(board.selectionFake.log.contains("dispose"));
    }

    void boundsFollowTheContent()
    {
        BoardFixture board;
        board.syncAll(rectangle("a", 0, 900, 700)); // past the 800 by 600 area
        // Half of the 1 wide stroke is added on each axis: 900 + 30 + 0.5 = 930.5 and 700 + 40 +
        // 0.5 = 740.5.
        QCOMPARE(board.stageFake.layoutSize, QSizeF(930.5, 740.5));
        QCOMPARE(board.stageFake.lastW, 930.5);
        // Growing only ever widens: a shape moved back in changes nothing while dragging.
        board.selectionFake.dragging = true;
        const int calls = board.stageFake.resizeBaseCalls;
        board.syncAll({{"a.0", 10}, {"a.1", 10}});
        QCOMPARE(board.stageFake.resizeBaseCalls, calls);
        QCOMPARE(board.stageFake.lastW, 930.5);
        board.syncAll({{"a.0", 1000}});
        // Growth still goes through during a drag: 1000 + 30 + 0.5 = 1030.5.
        QCOMPARE(board.stageFake.lastW, 1030.5);
        // Otherwise the layout follows the content down again.
        board.selectionFake.dragging = false;
        board.syncAll({{"a.0", 10}});
        // The layout size and the width given to the stage part ways here: the content ends at 10
        // + 30 + 0.5 = 40.5, while the stage keeps its 800.
        QCOMPARE(board.stageFake.layoutSize.width(), 40.5);
        QCOMPARE(board.stageFake.lastW, 800.); // never below the area
    }

    void pressOnNode_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("expected");
        QTest::addRow("select tool drags") << "Select" << true << false << "drag a";
        QTest::addRow("shift adds to a selection") << "Select" << true << true << "add a,refocus";
        QTest::addRow("selection off does nothing") << "Select" << false << false << "";
        // With a drawing tool chosen, a press on a shape counts as a press on the board beneath
        // it, so a new shape can begin on top of another.
        QTest::addRow("another tool starts a shape") << "Line" << true << false << "stage";
    }
    void pressOnNode()
    {
        QFETCH(QString, tool);
        QFETCH(bool, selecting);
        QFETCH(bool, shift);
        QFETCH(QString, expected);
        BoardFixture board;
        board.syncAll(rectangle("a", 0));
        board.syncAll(rectangle("b", 1));
        board.toolManager()->setTool(tool);
        board.selecting = selecting;
        // "b" is selected and "a" is pressed, so the Shift row has a selection to add to and the
        // plain row shows a press on a shape outside it.
        board.selectionFake.selected = {board.shapes().getShape("b")};
        // Cleared after the setup, so whatever choosing the tool may log is not taken for a result
        // of the press.
        board.selectionFake.log.clear();
        board.shapes().handleNodePress(board.shapes().getShape("a")->sprite, true, false, shift);
        // Both possible receivers are joined into one string, so an empty result proves that
        // neither the selection nor the stage got the press.
        QStringList got = board.selectionFake.log;
        if (board.stageFake.presses)
            got << "stage";
        QCOMPARE(got.join(","), expected);
    }

private:
    // Held by the test object because it must outlive the test body: init creates it and cleanup
    // destroys it.
    std::unique_ptr<clk::VirtualClock> m_clock;
};

// The class is declared in this source file and not in a header, so the moc file has to be
// included after it for the slots to be found.
QTEST_MAIN(BoardShapeModel)
#include "tst_BoardShapeModel.moc"
