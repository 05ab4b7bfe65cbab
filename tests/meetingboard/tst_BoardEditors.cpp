// The selection editors on the board fixture: what each hook drag does to a
// shape's box (Shift, minimum sizes, the board's edges, flipped boxes), the
// one update at the release, the line's ends, the text editor's typing and
// the group editor's batch move.
#include "BoardFixture.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/PropertyBag.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/TextField.h"
#include "meetingboard/editors/BasicEditor.h"
#include "meetingboard/editors/LineEditor.h"
#include "meetingboard/editors/StandardEditor.h"
#include "meetingboard/editors/TextEditor.h"

#include "clock/Clock.h"
#include "clock/FrameTicker.h"

#include <QGraphicsDropShadowEffect>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace meetingboard;
using Hook = StandardEditor::Hook;

namespace {

// The number is read from the shape's property bag, not from its sprite, so a test that also
// checks the sprite's position compares two separate records of the same move.
double num(const ShapePtr &s, const char *name)
{
    return value::number(s->propertyBag().getProperty(QString::fromLatin1(name)));
}

// A box becomes one string, such as "170,100 -20x40", so that a row's expected result fits in one
// column. A flipped box keeps its minus sign here, because nothing normalises the size.
QString box(const ShapePtr &s)
{
    return QStringLiteral("%1,%2 %3x%4").arg(num(s, "x")).arg(num(s, "y")).arg(num(s, "width")).arg(num(s, "height"));
}

// A drawn shape of `tool` at (x, y), w by h.
ShapePtr addShape(BoardFixture &board, const QString &id, const QString &tool, double x, double y, double w, double h)
{
    // The depth slot, ".2", is 0 for every shape. A second shape on the same board therefore
    // repeats the first one's depth, which does no harm here, as these tests look at boxes,
    // positions and effects and not at stacking.
    QList<std::pair<QString, Value>> values{{id + ".0", x}, {id + ".1", y}, {id + ".2", 0}, {id + ".3", w}, {id + ".4", h}};
    // The bare id slot carries the tool's number, and the slots from ".5" up mean something
    // different for each tool. A name outside these four gets no type slot, and the assertion
    // below then stops the test at its setup.
    if (tool == "Rectangle")
        values << std::pair<QString, Value>{id, 2} << std::pair<QString, Value>{id + ".5", 1}
              << std::pair<QString, Value>{id + ".6", 0} << std::pair<QString, Value>{id + ".7", 0xFF};
    else if (tool == "Stamp")
        values << std::pair<QString, Value>{id, 8} << std::pair<QString, Value>{id + ".5", 0xFF0000}
              << std::pair<QString, Value>{id + ".6", 0};
    else if (tool == "Text")
        values << std::pair<QString, Value>{id, 7} << std::pair<QString, Value>{id + ".5", 0}
              << std::pair<QString, Value>{id + ".6", "hello"} << std::pair<QString, Value>{id + ".7", "Verdana"}
              << std::pair<QString, Value>{id + ".8", 4};
    else if (tool == "Line")
        values << std::pair<QString, Value>{id, 1} << std::pair<QString, Value>{id + ".5", 2}
              << std::pair<QString, Value>{id + ".6", 0} << std::pair<QString, Value>{id + ".7", 0};
    board.syncAll(values);
    ShapePtr s = board.shapes().getShape(id);
    // A shape is drawn only once the slots its tool needs have arrived, so this catches a slot
    // left out of the lists above before an editor works on a half-built shape.
    Q_ASSERT(s && s->isDrawn);
    return s;
}

// Stands in for the board's own selection: it fetches the named editor, hands it the shape and
// places it on the shape's origin. The editor belongs to the board, so callers must not delete it.
template <typename E>
E *show(BoardFixture &board, const QString &name, const ShapePtr &s)
{
    // The cast gives null when the name and E do not match. E may be a base class: hookDrag asks
    // for StandardEditor whichever of its three editor names it uses.
    auto *e = dynamic_cast<E *>(board.getEditor(name));
    Q_ASSERT(e);
    e->onSelect(s);
    // Hook positions are relative to the editor, so it has to sit at the shape's x and y before a
    // press is aimed at editor->pos() plus a hook point.
    e->setPos(num(s, "x"), num(s, "y"));
    e->setVisible(true);
    return e;
}

} // namespace

// The mouse is faked throughout: a test sets board.pointer and then calls the editor's mouse
// method, which takes no position of its own. Each test builds its own BoardFixture, so logs,
// updates and held keys never carry over.
class BoardEditors : public QObject {
    Q_OBJECT
private slots:
    // Each row is one whole drag: the box before it, the hook pressed, the point of release, the
    // two switches and the box afterwards as box() writes it.
    void hookDrag_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QRectF>("start");
        QTest::addColumn<int>("hook");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("result");
        // Most rows start from this box, whose right edge is 150 and bottom edge 140. Those are
        // the edges that stay put when a left or top hook moves.
        const QRectF r(100, 100, 50, 40);
        QTest::newRow("corner") << "Rectangle" << r << int(Hook::RightBottom) << QPointF(180, 130) << false << false << "100,100 80x30";
        QTest::newRow("corner, Shift: height = width") << "Rectangle" << r << int(Hook::RightBottom) << QPointF(180, 130) << true << false << "100,100 80x80";
        // The pointer gives a width of 80 and a height of 60 - 100 = -40. Shift replaces the
        // height's size with 80 but keeps its sign, hence -80.
        QTest::newRow("corner, Shift, above the origin: negated") << "Rectangle" << r << int(Hook::RightBottom) << QPointF(180, 60) << true << false << "100,100 80x-80";
        QTest::newRow("right, Shift") << "Rectangle" << r << int(Hook::RightMiddle) << QPointF(160, 200) << true << false << "100,100 60x60";
        QTest::newRow("bottom, Shift: width = height") << "Rectangle" << r << int(Hook::MiddleBottom) << QPointF(160, 170) << true << false << "100,100 70x70";
        // The bottom hook normally ignores the pointer's x. Under Shift the height, 170 - 100 =
        // 70, also becomes the width, and x = 70, left of the origin at 100, only makes it
        // negative.
        QTest::newRow("bottom, Shift, left of the origin: negated") << "Rectangle" << r << int(Hook::MiddleBottom) << QPointF(70, 170) << true << false << "100,100 -70x70";
        QTest::newRow("bottom without Shift keeps the width") << "Rectangle" << r << int(Hook::MiddleBottom) << QPointF(70, 170) << false << false << "100,100 50x70";
        // The right edge stays at 150, so the width is 150 - 170 = -20 and x follows the pointer
        // to 170. The flipped box is stored as it is, not turned round.
        QTest::newRow("left past the right edge flips") << "Rectangle" << r << int(Hook::MiddleLeft) << QPointF(170, 120) << false << false << "170,100 -20x40";
        // The pointer is held to (0, 0) before the size is worked out, so the far corner at (150,
        // 140) stays and the box becomes 150 by 140 rather than 180 by 150.
        QTest::newRow("top left past the board's edges stops at 0") << "Rectangle" << r << int(Hook::TopLeft) << QPointF(-30, -10) << false << false << "0,0 150x140";
        QTest::newRow("top right") << "Rectangle" << r << int(Hook::TopRight) << QPointF(170, 90) << false << false << "100,90 70x50";
        QTest::newRow("stamp: corner stops at 20 by 20") << "Stamp" << r << int(Hook::RightBottom) << QPointF(105, 103) << false << false << "100,100 20x20";
        QTest::newRow("stamp: Shift square raised to 20") << "Stamp" << r << int(Hook::RightMiddle) << QPointF(102, 120) << true << false << "100,100 20x20";
        // A minimum size rules out a flip. The width of -20 is raised to 20 while x still follows
        // the pointer to 170, so here the right edge does move, from 150 to 190.
        QTest::newRow("stamp: left past the right edge keeps 20") << "Stamp" << r << int(Hook::MiddleLeft) << QPointF(170, 120) << false << false << "170,100 20x40";
        QTest::newRow("stamp: top past the bottom keeps 20") << "Stamp" << r << int(Hook::TopMiddle) << QPointF(120, 300) << false << false << "100,300 50x20";
        // With the board 800 wide and the minimum 20, x may reach at most 780. The pointer's 795
        // would leave only 5 between the left edge and the border.
        QTest::newRow("stamp, fixed mode: left edge stops 20 before the board's edge")
            << "Stamp" << QRectF(700, 100, 50, 50) << int(Hook::MiddleLeft) << QPointF(795, 120) << false << true << "780,100 20x50";
        QTest::newRow("rectangle, fixed mode: right edge stops at the board's edge")
            << "Rectangle" << QRectF(700, 100, 50, 50) << int(Hook::RightMiddle) << QPointF(900, 120) << false << true << "700,100 100x50";
        QTest::newRow("text: corner stops at 45 by 20") << "Text" << QRectF(100, 100, 100, 40) << int(Hook::RightBottom) << QPointF(110, 105) << false << false << "100,100 45x20";
        // A text box may take any proportion, so Shift changes nothing: 300 - 100 = 200 wide and
        // 130 - 100 = 30 high.
        QTest::newRow("text: no square with Shift") << "Text" << QRectF(100, 100, 100, 40) << int(Hook::RightBottom) << QPointF(300, 130) << true << false << "100,100 200x30";
        QTest::newRow("text: left past the right edge keeps 45") << "Text" << QRectF(100, 100, 100, 40) << int(Hook::MiddleLeft) << QPointF(400, 120) << false << false << "400,100 45x40";
    }
    void hookDrag()
    {
        QFETCH(QString, tool);
        QFETCH(QRectF, start);
        QFETCH(int, hook);
        QFETCH(QPointF, to);
        QFETCH(bool, shift);
        QFETCH(bool, fixed);
        QFETCH(QString, result);
        BoardFixture board;
        // Fixed mode is set before the shape and the editor exist, so both work under it from
        // their start.
        board.fixedMode = fixed;
        const ShapePtr s = addShape(board, "s1", tool, start.x(), start.y(), start.width(), start.height());
        const QString name = tool == "Stamp" ? "fixedSizeEditor" : tool == "Text" ? "textEditor" : "standardEditor";
        auto *editor = show<StandardEditor>(board, name, s);
        // The press lands on the hook's centre.
        board.pointer = editor->pos() + editor->hookPoint(Hook(hook));
        QVERIFY(editor->onMouseDown());
        // Makes sure the press picked the intended hook and not a neighbour, since a wrong hook
        // could still give a believable box.
        QCOMPARE(int(editor->dragNode()), hook);
        // Shift goes down only after the press, so the square has to come from the key's state
        // during the drag and not from its state at the press.
        if (shift)
            board.keysDown.insert(Qt::Key_Shift);
        board.pointer = to;
        editor->onMouseMove();
        QVERIFY(board.connectionFake.updates.isEmpty()); // nothing is sent during the drag
        editor->onMouseUp();
        QCOMPARE(box(s), result);
        QVERIFY(!editor->inDrag());
        QCOMPARE(board.connectionFake.updates.size(), 1); // one update, at once
        // An empty list tells this save from the text editor's delayed one, which registers an
        // echo for the slot it sends.
        QVERIFY(board.connectionFake.registrations.isEmpty());
        QCOMPARE(s->sprite->pos(), QPointF(num(s, "x"), num(s, "y")));
    }

    // The return value of onMouseDown says whether the editor took the press, and the selection's
    // log says whether it was handed on as a move of the shape.
    void pressesOnTheEditor()
    {
        BoardFixture board;
        const ShapePtr s = addShape(board, "s1", "Rectangle", 100, 100, 50, 40);
        auto *editor = show<StandardEditor>(board, "standardEditor", s);
        QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(s->sprite->graphicsEffect())); // the glow
        board.pointer = {125, 120}; // inside the box: the shape's move
        QVERIFY(editor->onMouseDown());
        QCOMPARE(board.selectionFake.log.last(), "drag s1");
        // The press was taken but no hook is held: from here the selection moves the shape, not
        // the editor.
        QVERIFY(!editor->inDrag());
        board.pointer = {300, 300}; // outside: the board's
        QVERIFY(!editor->onMouseDown());
        editor->onDeselect();
        QVERIFY(!s->sprite->graphicsEffect());

        // The text editor's inside belongs to the text field; its outline and centre hook move.
        const ShapePtr t = addShape(board, "t1", "Text", 300, 300, 100, 40);
        auto *text = show<TextEditor>(board, "textEditor", t);
        QVERIFY(!t->sprite->graphicsEffect());
        // Drops the "drag s1" entry from the first half, so the checks below count only what the
        // text editor hands over.
        board.selectionFake.log.clear();
        // This point lies inside the 100 by 40 box at (300, 300), clear of its outline and of the
        // centre at (350, 320). The press is taken, yet no move of the shape begins.
        board.pointer = {320, 315};
        QVERIFY(text->onMouseDown());
        QVERIFY(board.selectionFake.log.isEmpty());
        board.pointer = {300, 310}; // on the left outline, between hooks
        QVERIFY(text->onMouseDown());
        QCOMPARE(board.selectionFake.log, QStringList{"drag t1"});
        board.pointer = {350, 320}; // the centre hook
        QVERIFY(text->onMouseDown());
        QCOMPARE(board.selectionFake.log.size(), 2);
    }

    // A line's x and y are its start, and its width and height are the signed way to its end, so
    // moving the start has to change all four to leave the end in place.
    void lineEnds()
    {
        BoardFixture board;
        const ShapePtr s = addShape(board, "l1", "Line", 100, 100, 50, 40);
        auto *editor = show<LineEditor>(board, "lineEditor", s);
        board.pointer = {100, 100};
        QVERIFY(editor->onMouseDown());
        board.pointer = {80, 90};
        // No onMouseMove comes before the release, so onMouseUp must read the pointer itself.
        editor->onMouseUp();
        QCOMPARE(box(s), "80,90 70x50"); // the end stays at (150, 140)
        board.pointer = {150 + 0, 140 + 0};
        // The first drag moved the start to (80, 90). The editor is placed there and given the
        // shape again so that its second hook lies at (80 + 70, 90 + 50), where the pointer
        // already waits.
        editor->setPos(80, 90);
        editor->onSelect(s);
        QVERIFY(editor->onMouseDown()); // hook2 at the end
        board.pointer = {-20, 200};
        editor->onMouseUp();
        // The pointer's x of -20 is held to 0, which gives 0 - 80 = -80 for the width, and the
        // height is 200 - 90 = 110.
        QCOMPARE(box(s), "80,90 -80x110"); // the end stops at the board's left edge
        QCOMPARE(board.connectionFake.updates.size(), 2);
    }

    void typingSavesTheTextWithoutARedraw()
    {
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        // The guard also runs when a failed check returns early. As locals go in reverse order,
        // the board is destroyed first, then the clock is uninstalled, and only then does the
        // clock itself go.
        auto uninstall = qScopeGuard([] { clk::Clock::install(nullptr); });
        BoardFixture board;
        const ShapePtr t = addShape(board, "t1", "Text", 100, 100, 100, 40);
        // These must be set before the editor is shown, because selecting the shape restores the
        // range: from 1 to 3 in "hello" is "el".
        t->sprite->_focs = 1;
        t->sprite->_foce = 3;
        auto *editor = show<TextEditor>(board, "textEditor", t);
        TextField *field = t->sprite->__txt;
        QVERIFY(field->textInteractionFlags() & Qt::TextEditable);
        QCOMPARE(field->textCursor().selectedText(), "el"); // the remembered range
        // textCursor() returns a copy, but an edit through it still changes the field's document.
        // Inserting over the selection replaces it, so "h", "ELL" and "lo" make "hELLlo".
        QTextCursor c = field->textCursor();
        c.insertText("ELL");
        // The bag has the new text before a single frame has passed; only the sending is delayed.
        QCOMPARE(t->propertyBag().getProperty("text").toString(), "hELLlo");
        // The deferred save: after three frames, with the text's echo registered.
        for (int i = 0; i < 4; ++i)
            clock.advance(clk::FrameTicker::kFrameMs);
        QCOMPARE(board.connectionFake.updates.size(), 1);
        QCOMPARE(board.connectionFake.updates.first().text(), "6=hELLlo");
        QCOMPARE(board.connectionFake.registrations.first().slot, "t1.6");
        // Emptied, then deselected: "Text" is shown, the bag keeps "".
        field->setPlainText(QString());
        QCOMPARE(t->propertyBag().getProperty("text").toString(), "");
        editor->onDeselect();
        QCOMPARE(field->toPlainText(), "Text");
        QVERIFY(!(field->textInteractionFlags() & Qt::TextEditable));
        // The word shown in the empty field must not reach the bag, or a later save would send it
        // as if the user had typed it.
        QCOMPARE(t->propertyBag().getProperty("text").toString(), "");
    }

    // The press is at (120, 110), so a row's move is its point minus that. An echo is expected for
    // each slot that changes: x alone for two shapes gives 2, x and y give 4.
    void groupDrag_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("echoes");
        QTest::newRow("a click sends a move by (0, 0)") << QPointF(120, 110) << "bm a,b 0 0" << 0;
        QTest::newRow("a drag right") << QPointF(150, 110) << "bm a,b 30 0" << 2;
        // The pointer moves by -120, but the leftmost shape starts at x = 100, so the whole group
        // moves by only -100.
        QTest::newRow("past the left edge stops at 0") << QPointF(0, 130) << "bm a,b -100 20" << 4;
    }
    void groupDrag()
    {
        QFETCH(QPointF, to);
        QFETCH(QString, batch);
        QFETCH(int, echoes);
        BoardFixture board;
        const ShapePtr a = addShape(board, "a", "Rectangle", 100, 100, 50, 40);
        const ShapePtr b = addShape(board, "b", "Rectangle", 200, 150, 30, 30);
        auto *editor = dynamic_cast<BasicEditor *>(board.getEditor("BasicEditor"));
        editor->onSelectMultiple({a, b});
        editor->setVisible(true);
        const QRectF g = editor->box();
        // Checks the press point against the group's frame first, so a wrong frame fails here and
        // not as a missing batch.
        QVERIFY(g.contains(QPointF(120, 110)));
        board.pointer = {120, 110};
        QVERIFY(editor->onMouseDown());
        board.pointer = to;
        editor->onMouseMove();
        QVERIFY(board.connectionFake.calls.isEmpty());
        editor->onMouseUp();
        QCOMPARE(board.connectionFake.calls, QStringList{batch});
        QCOMPARE(board.connectionFake.registrations.size(), echoes);
        QVERIFY(!a->propertyBag().isDirty()); // no later save sends the move again
        QCOMPARE(a->sprite->pos(), QPointF(num(a, "x"), num(a, "y")));
        // The gap is still 200 - 100 after the edge has stopped the group, which shows that the
        // limit applies to the group's move and not to each shape alone.
        QCOMPARE(num(b, "x") - num(a, "x"), 100.);
    }
};

QTEST_MAIN(BoardEditors)
#include "tst_BoardEditors.moc"
