// The tool registry, the tool controller and the stamp bar, with the board
// fixture's selection standing in for the selection manager.
#include "BoardFixture.h"

#include "clock/Clock.h"
#include "clock/FrameTicker.h"
#include "meetingboard/ColourPicker.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/GroupShapeRef.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/StampPicture.h"
#include "meetingboard/WhiteboardTool.h"
#include "meetingboard/_menuBrideStamps.h"

#include <QGraphicsView>
#include <QToolButton>
#include <QtTest>

using namespace meetingboard;

namespace {

using Slots = QList<std::pair<QString, Value>>;

// Slots of a 40 by 40 stamp, type 8, at (5, 5). Fill and type are plain Values, so a test can also
// pass -1 for no fill or a fraction as the picture index.
Slots stamp(const QString &id, double depth, Value fill = 0x00FF00, Value type = 2)
{
    return {{id, 8}, {id + ".0", 5}, {id + ".1", 5}, {id + ".2", depth}, {id + ".3", 40}, {id + ".4", 40},
            {id + ".5", fill}, {id + ".6", type}};
}

// Slots of an 80 by 30 text, type 7, at the origin. Slots 1 and 2 of the list are x and y, and the
// test of the presses overwrites them by that position.
Slots text(const QString &id, double depth)
{
    return {{id, 7}, {id + ".0", 0}, {id + ".1", 0}, {id + ".2", depth}, {id + ".3", 80}, {id + ".4", 30},
            {id + ".5", 0}, {id + ".6", "hello"}, {id + ".7", "DejaVu Sans"}, {id + ".8", 4}};
}

// The smallest tool that can be registered: it draws nothing and exists to show how property names
// become ids.
class Probe : public WhiteboardTool {
public:
    void init(IBoard *board) override
    {
        setManager(board);
        // The order is what counts: a property's id is its position, so "x" is 0 and "width" is 3.
        // Leaving out "height" gives the test a name that is unknown.
        for (const char *n : {"x", "y", "depth", "width"})
            registerProperty(QString::fromLatin1(n));
    }
    QString getName() const override { return "Probe"; }
    void initShape(DisplayNode *, PropertyBag &, bool) override {}
    void drawShape(DisplayNode *, PropertyBag &) override {}
};

} // namespace

class BoardTools : public QObject {
    Q_OBJECT
private slots:
    // Puts a clock in place that moves only when a test advances it, so the debounced saves happen
    // at a known frame. It has to be installed before a test builds its board.
    void init()
    {
        m_clock = std::make_unique<clk::VirtualClock>();
        clk::Clock::install(m_clock.get());
    }
    void cleanup()
    {
        // The clock is taken out before it is destroyed, otherwise Clock would be left with a
        // pointer to a dead object.
        clk::Clock::install(nullptr);
        m_clock.reset();
    }

    void propertyIdsArePositions()
    {
        BoardFixture board;
        auto probe = std::make_unique<Probe>();
        // Ownership moves to the tool manager in the next step, so the plain pointer is kept to
        // look at the tool afterwards.
        Probe *p = probe.get();
        board.toolManager()->registerTool(std::move(probe));
        // The fixture's own tools take the ids 0 to 10, so the next one registered gets "11".
        QCOMPARE(p->id, "11");
        QCOMPARE(p->nameToId("width"), "3");
        QCOMPARE(p->nameToId("depth"), "2");
        QVERIFY(!p->expectsProperty("height"));
        QVERIFY(p->nameToId("height").isEmpty());
        QCOMPARE(p->getManager(), &board);
    }

    // A shape's type slot is one of these ids. Changing the order of registration would turn
    // existing shapes into other kinds, for example 7 from a text into something else.
    void toolIdsFollowRegistrationOrder()
    {
        BoardFixture board;
        QStringList names;
        for (int i = 0; i < board.toolManager()->toolCount(); ++i)
            names << board.toolManager()->getTool(i)->getName() + "=" + board.toolManager()->getTool(i)->id;
        QCOMPARE(names, QStringList({"Select=0", "Line=1", "Rectangle=2", "Circle=3", "Triangle=4", "Polygon=5",
                                     "Freehand=6", "Text=7", "Stamp=8", "Wedge=9", "Image=10"}));
        // getTool() takes a double because ids arrive as slot values. It has to refuse one past
        // the end, a negative, a fraction and NaN, which slips through a plain range check because
        // its comparisons are false.
        for (double bad : {11.0, -1.0, 1.5, std::nan("")})
            QVERIFY(!board.toolManager()->getTool(bad));
        QCOMPARE(board.toolManager()->getToolByName("Text")->editor, "textEditor");
        QVERIFY(!board.toolManager()->getToolByName("Select")->canInstanciate);
        // The flag at position 9 is optional: text() sends only the slots 0 to 8 and still gives a
        // shape that is drawn.
        QCOMPARE(board.toolManager()->getToolByName("Text")->getPropertyBagSource().at(9).required, false);
    }

    void setToolRules()
    {
        BoardFixture board;
        QStringList changes;
        QObject context;
        // Collects each announced tool, so the test can tell accepted calls from refused ones by
        // the events as well as by the return value.
        board.toolController()->listen<ToolEvent>(ToolEvent::TOOL_CHANGE, &context,
                                                  [&](const ToolEvent &e) { changes << e.selectedTool; });
        QCOMPARE(board.toolController()->selectedTool(), "none");
        QVERIFY(board.toolManager()->setTool("Select"));
        // With creation off, tools that draw are refused, while "Select" makes nothing and stays
        // available.
        board.creation = false;
        QVERIFY(!board.toolManager()->setTool("Line"));
        QVERIFY(!board.toolManager()->setTool("Nothing"));
        QVERIFY(board.toolManager()->setTool("Select")); // still accepted with creation off
        board.creation = true;
        QVERIFY(!board.toolManager()->setTool("Nothing"));
        QVERIFY(board.toolManager()->setTool("Line"));
        // One event for each accepted call, including the second "Select" although the tool did
        // not change. The three refused calls announce nothing.
        QCOMPARE(changes, QStringList({"Select", "Select", "Line"}));
        QCOMPARE(board.stageFake.tool, "Line");
        QVERIFY(board.selectionFake.log.contains("dispose")); // a drawing tool drops the selection
    }

    void selectButtonFollowsTheTool()
    {
        BoardFixture board;
        // Qt ignores setChecked() on a button that isn't checkable, and this one is created that
        // way. The check below can pass only if registering it or setting the tool makes it
        // checkable.
        QToolButton select;
        board.toolController()->registerButton("Select", &select);
        board.toolController()->setTool("Select");
        QVERIFY(select.isChecked());
        board.toolController()->setTool("Rectangle");
        QVERIFY(!select.isChecked());
        QCOMPARE(board.toolController()->selectedTool(), "Rectangle");
    }

    // The bar holds a shape only if the selection is made up of stamps alone. A mixed selection,
    // an empty one or a text leaves the "Select" box in front.
    void selectShowsTheBarOfTheSelection_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("barHeld");
        QTest::addRow("one stamp") << QStringList({"s1"}) << "Stamp" << true;
        QTest::addRow("two stamps as a group") << QStringList({"s1", "s2"}) << "Stamp" << true;
        QTest::addRow("a stamp and a text") << QStringList({"s1", "t1"}) << "Select" << false;
        QTest::addRow("nothing") << QStringList() << "Select" << false;
        QTest::addRow("one text: a box the stack lacks keeps the shown one") << QStringList({"t1"}) << "Select" << false;
    }
    void selectShowsTheBarOfTheSelection()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, box);
        QFETCH(bool, barHeld);
        BoardFixture board;
        // The two stamps differ in colour and picture, so the values shown in the bar tell which
        // of them they came from.
        board.syncAll(stamp("s1", 0, 0x112233, 4));
        board.syncAll(stamp("s2", 1, 0x445566, 7));
        board.syncAll(text("t1", 2));
        // The selection has to be filled before setTool("Select"), as that call reads it to choose
        // the bar.
        for (const QString &id : selected)
            board.selectionFake.selected << board.shapes().getShape(id);
        QVERIFY(board.toolManager()->setTool("Select"));
        QCOMPARE(board.menuStack()->currentWidget()->objectName(), box);
        WhiteboardMenuBar *bar = board.toolManager()->getSelectedMenu();
        // The bar may be null, or present without a shape; both count as not held.
        QCOMPARE(bar && bar->getSelectedShape(), barHeld);
        if (!barHeld)
            return;
        QCOMPARE(board.stampBar()->getValue("fillColor").toInt(), 0x112233); // the first stamp's values
        QCOMPARE(board.stampBar()->getValue("type").toInt(), 4);
        // Several selected shapes are wrapped in one GroupShapeRef, so the bar deals with a single
        // shape either way.
        QCOMPARE(bool(dynamic_cast<GroupShapeRef *>(bar->getSelectedShape().get())), selected.size() > 1);
    }

    void barChangeReachesEveryGroupMember()
    {
        BoardFixture board;
        board.syncAll(stamp("s1", 0));
        board.syncAll(stamp("s2", 1));
        board.selectionFake.selected = {board.shapes().getShape("s1"), board.shapes().getShape("s2")};
        board.toolManager()->setTool("Select");
        // One change in the bar goes to the group, which passes it on to its members. The second
        // stamp is the one checked, since a change that reached only the first would otherwise go
        // unnoticed.
        board.stampBar()->updateValue("fillColor", 0xABCDEF);
        QCOMPARE(board.shapes().getShape("s2")->propertyBag().getProperty("fillColor").toInt(), 0xABCDEF);
        // A group saves at once, each member its own call, with no echo suppression.
        QCOMPARE(board.connectionFake.updates.size(), 2);
        QCOMPARE(board.connectionFake.updates[1].sID, "s2");
        // Slot 5 is the fill colour, and 0xABCDEF is 11259375 in decimal, the form in which it is
        // sent.
        QCOMPARE(board.connectionFake.updates[1].text(), "5=11259375");
        QVERIFY(board.connectionFake.registrations.isEmpty());
        QCOMPARE(board.focusTaken, 1);
        QCOMPARE(board.shapes().getShape("s2")->sprite->__stamp->tint(), QColor(0xAB, 0xCD, 0xEF));
    }

    void groupChangeWithoutLocalSyncGoesThroughTheDebounce()
    {
        BoardFixture board;
        board.syncAll(stamp("s1", 0));
        board.syncAll(stamp("s2", 1));
        board.selectionFake.selected = {board.shapes().getShape("s1"), board.shapes().getShape("s2")};
        board.toolManager()->setTool("Select");
        // Unlike updateValue(), this leaves the saving to the debounce: nothing goes out at once,
        // and the board doesn't take the focus.
        board.stampBar()->updateWithNoLocalSync("type", 9, false);
        QVERIFY(board.connectionFake.updates.isEmpty());
        // The clock stands still between calls, so these three frames are all the time the
        // debounce gets before the updates are counted.
        for (int i = 0; i < 3; ++i)
            m_clock->advance(clk::FrameTicker::kFrameMs);
        QCOMPARE(board.connectionFake.updates.size(), 2);
        QCOMPARE(board.connectionFake.registrations.size(), 2); // each member's slot, for echo suppression
        QCOMPARE(board.focusTaken, 0);
    }

    // Nothing is selected here, so the bar has no shape to write to, and a change in it must stay
    // without effect on the server and the focus.
    void updateWithoutHeldShapeWritesNothing()
    {
        BoardFixture board;
        board.stampBar()->updateValue("type", 3);
        QVERIFY(board.connectionFake.updates.isEmpty());
        QCOMPARE(board.focusTaken, 0);
    }

    void stampBarControls()
    {
        BoardFixture board;
        board.syncAll(stamp("s1", 0, 0x00FF00, 2));
        board.selectionFake.selected = {board.shapes().getShape("s1")};
        board.toolManager()->setTool("Select");
        _menuBrideStamps *bar = board.stampBar();
        // The controls are made when the bar is first shown, not when it is constructed. The
        // values of the selected stamp were set before that and have to appear in the new
        // controls.
        QVERIFY(!bar->controlsBuilt());
        board.menuStack()->show();
        QVERIFY(bar->controlsBuilt());
        QVERIFY(bar->stampButton(2)->isChecked());
        QVERIFY(bar->fillOn());

        // Turning the fill off is a user's change: it writes -1, the value for no fill, to the
        // shape as well as to the bar.
        bar->fillButton()->click(); // fill off
        QVERIFY(!bar->colourPicker()->isEnabled());
        QCOMPARE(bar->getValue("fillColor").toInt(), -1);
        // setValue() only brings the controls into line with a value and turns the fill on again.
        // It does not write to the shape, as the update checked further down still carries 5=-1.
        bar->setValue("fillColor", 0xFF0000);
        QVERIFY(bar->fillOn());
        QVERIFY(bar->colourPicker()->isEnabled());
        QCOMPARE(bar->colourPicker()->selectedColor(), 0xFF0000u);

        bar->stampButton(5)->click();
        ShapePtr s1 = board.shapes().getShape("s1");
        QCOMPARE(s1->propertyBag().getProperty("type").toInt(), 5);
        QCOMPARE(s1->sprite->__stampIndex, 5); // redrawn at once
        // Both clicks fall within one debounce, so the fill and the picture leave together as
        // "5=-1,6=5".
        for (int i = 0; i < 3; ++i)
            m_clock->advance(clk::FrameTicker::kFrameMs);
        QCOMPARE(board.connectionFake.updates.last().text(), "5=-1,6=5");
        bar->colourPicker()->choose(0x0000FF);
        QCOMPARE(s1->propertyBag().getProperty("fillColor").toInt(), 0x0000FF);
        // Showing the bar a second time must not build its controls again, which would give 32
        // stamp buttons instead of 16.
        board.menuStack()->hide();
        board.menuStack()->show();
        QCOMPARE(bar->findChildren<QToolButton *>(QRegularExpression("^stamp")).size(), 16); // built once
    }

    // The valid indices are 0 to 15, and each has a picture with something in it. One step outside
    // at either end gives null.
    void stampPictures()
    {
        BoardFixture board;
        _menuBrideStamps *bar = board.stampBar();
        QVERIFY(bar->getStampAsset(0));
        QVERIFY(bar->getStampAsset(15));
        QVERIFY(bar->getStampAsset(0) != bar->getStampAsset(15));
        QVERIFY(!bar->getStampAsset(16));
        QVERIFY(!bar->getStampAsset(-1));
        for (int i = 0; i < 16; ++i)
            QVERIFY2(!bar->getStampAsset(i)->isEmpty(), qPrintable(QString::number(i)));
    }

    void stampDrawing_data()
    {
        QTest::addColumn<bool>("withBar");
        QTest::addColumn<Value>("type");
        QTest::addColumn<Value>("fill");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QColor>("tint");
        QTest::addRow("tinted") << true << Value(3) << Value(0x00FF00) << true << QColor(0, 255, 0);
        // An invalid QColor stands for no tint, so the picture keeps the colours it was drawn
        // with.
        QTest::addRow("no fill shows its own colours") << true << Value(3) << Value(-1) << true << QColor();
        QTest::addRow("index 16 has no picture") << true << Value(16) << Value(0) << false << QColor();
        QTest::addRow("a fractional index has none") << true << Value(2.5) << Value(0) << false << QColor();
        // The pictures come from the stamp bar, so a board without one can't show any. The shape
        // still gets its node.
        QTest::addRow("a board without the bar") << false << Value(3) << Value(0) << false << QColor();
    }
    void stampDrawing()
    {
        QFETCH(bool, withBar);
        QFETCH(Value, type);
        QFETCH(Value, fill);
        QFETCH(bool, picture);
        QFETCH(QColor, tint);
        BoardFixture board(withBar);
        board.syncAll(stamp("s", 0, fill, type));
        DisplayNode *node = board.shapes().getShape("s")->sprite;
        QVERIFY(node);
        QCOMPARE(bool(node->__stamp), picture);
        if (picture)
            QCOMPARE(node->__stamp->tint(), tint);
        // Holds in the rows without a picture too. The box comes from the shape's size, so even a
        // stamp that shows nothing can be pressed and selected.
        QCOMPARE(node->boundingRect(), QRectF(0, 0, 40, 40)); // presses land on the whole box
    }

    // The stamp covers (5, 5) to (45, 45) and the text (100, 100) to (180, 130), so the first two
    // points are well inside and the third hits neither.
    void pressesOnPicturesAndTextReachTheirNode_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("log");
        QTest::addRow("on the stamp's picture") << QPointF(25, 25) << "drag s1";
        QTest::addRow("on the text field") << QPointF(110, 110) << "drag t1";
        QTest::addRow("on the empty board") << QPointF(300, 250) << "";
    }
    void pressesOnPicturesAndTextReachTheirNode()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, log);
        BoardFixture board;
        board.syncAll(stamp("s1", 0));
        Slots t = text("t1", 1);
        t[1].second = 100, t[2].second = 100; // at (100, 100)
        board.syncAll(t);
        board.toolManager()->setTool("Select");
        // Drops what the setup has logged, so that only the press is compared.
        board.selectionFake.log.clear();
        QGraphicsView view(&board.scene());
        view.setSceneRect(0, 0, 400, 300);
        // Larger than the 400 by 300 scene area, so all three points are in view without
        // scrolling.
        view.resize(420, 320);
        view.show();
        // The press goes through the real view and scene. A picture or text item that kept the
        // press for itself would leave the log empty.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(at));
        QCOMPARE(board.selectionFake.log.join(","), log);
    }

private:
    // The tests own the clock. Clock gets a plain pointer, which cleanup() takes back first.
    std::unique_ptr<clk::VirtualClock> m_clock;
};

QTEST_MAIN(BoardTools)
#include "tst_BoardTools.moc"
