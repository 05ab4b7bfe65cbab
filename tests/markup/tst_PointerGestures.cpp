// The canvas's gestures, driven by a synthetic pointer with stepped frames.
#include "CanvasFixture.h"
#include "PointerDriver.h"
#include "ResizeBorder.h"
#include "ToolBase.h"

#include <QtTest>

using namespace markup;
using markup::testing::Fixture;
using markup::testing::PointerDriver;

namespace {
// A drawing-area point on the stage (the fixture's area sits at (10, 10)).
QPointF at(double x, double y)
{
    return {x + 10, y + 10};
}
// Reads the stored record, not the displayed position, which shape()->x() and y() give; several
// tests check both. The shape must exist because the pointer is dereferenced, and a value that is
// missing or not a number reads as 0.
double prop(const Whiteboard &b, const QString &id, const char *key)
{
    return b.shape(id)->getShapeProperty(QLatin1String(key)).toDouble();
}
// Log entries carry the shape ids after a colon, so matching on the prefix counts an event for
// whichever shape it names.
int count(const QStringList &log, const QString &prefix)
{
    return int(std::count_if(log.begin(), log.end(), [&](const QString &s) { return s.startsWith(prefix); }));
}
} // namespace

class TestPointerGestures : public QObject {
    Q_OBJECT
private slots:
    void drawingACircleAnnouncesItOnceAtRelease()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::CIRCLE);
        // Drops whatever choosing the tool has logged, so the comparisons below see the gesture
        // alone.
        f.takeLog();
        pointer.press(at(50, 40));
        QVERIFY(f.board->isDrawing());
        // The shape exists from the press on, so its id can be read here, before the pointer has
        // moved.
        const QString id = f.board->selectedShapeID();
        QVERIFY(f.board->doesShapeExist(id));
        // Ten steps of (10, 6) end at (150, 100), which is 100 by 60 from the press point. A frame
        // after each move gives the canvas the chance to follow the pointer and, wrongly, to
        // announce it.
        for (int i = 1; i <= 10; ++i) {
            pointer.moveTo(at(50 + 10 * i, 40 + 6 * i));
            pointer.frames(1);
        }
        QVERIFY(f.takeLog().isEmpty()); // nothing is announced during the gesture
        pointer.release();
        QCOMPARE(f.board->shape(id)->className(), QString("circle"));
        QCOMPARE(prop(*f.board, id, "x"), 50.0);
        QCOMPARE(prop(*f.board, id, "width"), 100.0);
        QCOMPARE(prop(*f.board, id, "height"), 60.0);
        QVERIFY(f.board->shape(id)->shapeBorder());
        // Selection comes first, then one change event for the whole gesture, however many frames
        // it took.
        QCOMPARE(f.takeLog(), QStringList({"shape_selected", "ShapePropsChanged:" + id}));
        QVERIFY(!f.board->isDrawing());
    }

    void drawnExtents_data()
    {
        QTest::addColumn<QPointF>("down");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("rightward") << QPointF(50, 50) << QPointF(90, 80) << true << QSizeF(40, 30);
        // A negative size records the direction of the drag: 60 - 100 = -40 and 70 - 100 = -30.
        QTest::newRow("leftward and up: negative") << QPointF(100, 100) << QPointF(60, 70) << true << QSizeF(-40, -30);
        // In a fixed area the pointer counts no further than x 399 and y 299. Here that gives 399
        // - 300 = 99, and in the next row 299 - 250 = 49.
        QTest::newRow("beyond a fixed right edge") << QPointF(300, 50) << QPointF(600, 80) << true << QSizeF(99, 30);
        QTest::newRow("beyond the bottom edge") << QPointF(10, 250) << QPointF(20, 900) << true << QSizeF(10, 49);
        // The pointer at (-50, -50) counts as (0, 0), so the size is 0 - 30 = -30 both ways
        // instead of -80.
        QTest::newRow("left of the area: held at 0") << QPointF(30, 30) << QPointF(-50, -50) << true << QSizeF(-30, -30);
        QTest::newRow("open area: no right limit") << QPointF(300, 50) << QPointF(600, 80) << false << QSizeF(300, 30);
    }
    void drawnExtents()
    {
        QFETCH(QPointF, down);
        QFETCH(QPointF, to);
        QFETCH(bool, fixed);
        QFETCH(QSizeF, size);
        Fixture f;
        f.board->setFixedDrawingArea(fixed);
        PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::RECTANGLE);
        pointer.drag(at(down.x(), down.y()), at(to.x(), to.y()));
        const QString id = f.board->selectedShapeID();
        QCOMPARE(QSizeF(prop(*f.board, id, "width"), prop(*f.board, id, "height")), size);
        // The stored position stays at the press point even for a leftward or upward drag; it is
        // not moved to the top left corner of the drawn area.
        QCOMPARE(QPointF(prop(*f.board, id, "x"), prop(*f.board, id, "y")), down);
    }

    void releaseBeforeTheFirstFrameKeepsTheDefaultSize()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::RECTANGLE);
        // A rectangle made by code without a size shows what the default width is, so the test
        // need not repeat the number.
        const QString made = *f.board->createShape(QVariantMap{{"className", "rect"}});
        const double defaultW = prop(*f.board, made, "width");
        f.takeLog();
        pointer.press(at(30, 30));
        // No frame runs between press and release, and the size follows the pointer in frames, so
        // the new shape keeps the size it was created with.
        pointer.release();
        const QString id = f.board->selectedShapeID();
        // Guards against a false pass: the id must belong to the drawn rectangle, not to the
        // reference one made above.
        QVERIFY(id != made);
        QCOMPARE(prop(*f.board, id, "width"), defaultW);
        QCOMPARE(f.takeLog(), QStringList({"shape_selected", "ShapePropsChanged:" + id}));
    }

    void pressingTheSelectedShapeMovesIt()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::RECTANGLE);
        // This leaves a selected rectangle at (50, 50), 100 by 60, with the rectangle tool still
        // active.
        pointer.drag(at(50, 50), at(150, 110));
        const QString id = f.board->selectedShapeID();
        f.takeLog();
        // The press lands inside the border: a move of the selected shape.
        pointer.drag(at(100, 80), at(130, 100));
        // The press on the selected shape wins over the rectangle tool and switches the canvas to
        // select, so no second rectangle is drawn.
        QCOMPARE(f.board->selectedTool(), QString("select"));
        // The pointer went by (30, 20), so (50, 50) becomes (80, 70). The display is compared as
        // well, since the record and the shown shape could drift apart.
        QCOMPARE(QPointF(prop(*f.board, id, "x"), prop(*f.board, id, "y")), QPointF(80, 70));
        QCOMPARE(QPointF(f.board->shape(id)->x(), f.board->shape(id)->y()), QPointF(80, 70));
        QVERIFY(f.board->shape(id)->shapeBorder());
        const QStringList log = f.takeLog();
        // There is no "shape_selected" here because the shape was selected before the press; the
        // tap test below, which starts unselected, has it in place of "ShapeMove".
        QCOMPARE(log, QStringList({"selected_tool_ready", "ShapeMove:" + id, "ShapePropsChanged:" + id}));
    }

    void tapWithSelectIsAMoveOverZeroDistance()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20, 100, 60);
        f.board->setTool(Whiteboard::SELECT);
        f.takeLog();
        pointer.press(at(60, 50));
        // The frames run with the pointer at rest, so the move is carried out over no distance.
        pointer.frames(3);
        pointer.release();
        // The change event is sent even though the position stays the same, so a listener must not
        // take it as proof of a difference.
        QCOMPARE(f.takeLog(), QStringList({"selected_tool_ready", "shape_selected", "ShapePropsChanged:a"}));
        QCOMPARE(QPointF(prop(*f.board, "a", "x"), prop(*f.board, "a", "y")), QPointF(20, 20));
        QVERIFY(f.board->shape("a")->shapeBorder());
    }

    void aShapeToolOnAnUnselectedShapeDrawsOverIt()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20, 100, 60);
        f.board->setTool(Whiteboard::CIRCLE);
        // The press at (60, 50) falls inside "a", which covers (20, 20) to (120, 80), but "a" is
        // not selected. That is what separates this case from a move of the selected shape.
        pointer.drag(at(60, 50), at(80, 70));
        QCOMPARE(f.board->shapeCount(), 2);
        QCOMPARE(f.board->selectedShapeClass(), QString("circle"));
    }

    void moveIsHeldInsideAFixedArea()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20, 100, 60);
        f.board->setTool(Whiteboard::SELECT);
        // Followed freely, the pointer's (840, -350) would put the shape at (860, -330), outside
        // the area on two sides at once.
        pointer.drag(at(60, 50), at(900, -300));
        // Held so that the displayed shape (outline included) stays inside.
        const ToolBase *a = f.board->shape("a");
        // The limit uses the displayed width, not the recorded 100, so the left edge stops where
        // the outline still fits into the 400 wide area.
        QCOMPARE(QPointF(a->x(), a->y()), QPointF(400 - a->width(), 0));
        QCOMPARE(prop(*f.board, "a", "y"), 0.0);
    }

    void resizeByHandle_data()
    {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPointF>("grab"); // area point of the handle on a rect (20,20) 100 x 60
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QRectF>("stored"); // x, y, width, height after the resize
        QTest::newRow("bottom-right") << "bottom-right" << QPointF(120, 80) << QPointF(30, 10) << QRectF(20, 20, 130, 70);
        // The opposite corner at (120, 80) stays fixed: x and y grow by 10 and 5 while the width
        // and height shrink by the same amounts.
        QTest::newRow("top-left") << "top-left" << QPointF(20, 20) << QPointF(10, 5) << QRectF(30, 25, 90, 55);
        // An edge handle uses one axis of the pointer. The 40 sideways is ignored here, as is the
        // 9 downward in the next row.
        QTest::newRow("top-middle") << "top-middle" << QPointF(70, 20) << QPointF(40, -10) << QRectF(20, 10, 100, 70);
        QTest::newRow("left-middle") << "left-middle" << QPointF(20, 50) << QPointF(-15, 9) << QRectF(5, 20, 115, 60);
        // The handle ends at 120 - 110 = 10, left of the stored x of 20, which gives a width of 10
        // - 20 = -10. The stored x does not change.
        QTest::newRow("right-middle past the left edge: negative width")
            << "right-middle" << QPointF(120, 50) << QPointF(-110, 0) << QRectF(20, 20, -10, 60);
        // 120 - 300 = -180 counts as 0, so the width is 0 - 20 = -20.
        QTest::newRow("pointer left of the area counts as 0")
            << "right-middle" << QPointF(120, 50) << QPointF(-300, 0) << QRectF(20, 20, -20, 60);
    }
    void resizeByHandle()
    {
        QFETCH(QString, handle);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, by);
        QFETCH(QRectF, stored);
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20, 100, 60);
        f.board->setTool(Whiteboard::SELECT);
        // The handles belong to the border of a selected shape, so the selection has to come
        // before the press that grabs one.
        f.board->selectShapeByID("a");
        f.takeLog();
        pointer.press(at(grab.x(), grab.y()));
        QVERIFY(f.board->isResizing());
        QCOMPARE(f.board->resizeType(), handle);
        pointer.moveTo(at(grab.x() + by.x(), grab.y() + by.y()));
        // The resize is applied in frames; a release straight after the move could leave the old
        // size in place.
        pointer.frames(2);
        pointer.release();
        const QRectF got(prop(*f.board, "a", "x"), prop(*f.board, "a", "y"), prop(*f.board, "a", "width"),
                         prop(*f.board, "a", "height"));
        QCOMPARE(got, stored);
        QCOMPARE(f.takeLog(), QStringList({"shape_selected", "ShapeResize:a", "ShapePropsChanged:a"}));
        // The handle's name is held for the length of the gesture and cleared at release, so an
        // empty string means that no resize is running.
        QCOMPARE(f.board->resizeType(), QString());
        if (stored.width() < 0) // shown mirrored, to the left of its stored x
            QVERIFY(f.board->shape("a")->x() < 20);
    }

    // A picture stamp keeps 5 x 5 while drawn or resized; the right or bottom
    // edge stays where a resize from the other side would push it past.
    void stampMinimumClamps_data()
    {
        QTest::addColumn<QString>("handle"); // "" draws a new stamp from the grab point
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("stored");
        // Both extents would be negative, so they are held at 5 and the stamp stays at the press
        // point. A rectangle drawn the same way would get a negative size.
        QTest::newRow("drawn leftward and up") << "" << QPointF(200, 100) << QPointF(50, 40) << QRectF(200, 100, 5, 5);
        // The right edge is at 50 + 60 = 110, so x stops at 110 - 5 = 105. The height has room:
        // the bottom at 90 less the new top at 60 leaves 30.
        QTest::newRow("top-left dragged right past the minimum")
            << "top-left" << QPointF(50, 50) << QPointF(200, 60) << QRectF(105, 60, 5, 30);
        // The top left corner stays at (50, 50) and the size stops at 5 by 5.
        QTest::newRow("bottom-right dragged up and left") << "bottom-right" << QPointF(110, 90) << QPointF(0, 0)
                                                          << QRectF(50, 50, 5, 5);
    }
    void stampMinimumClamps()
    {
        QFETCH(QString, handle);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, to);
        QFETCH(QRectF, stored);
        Fixture f;
        PointerDriver pointer(f.stage);
        if (handle.isEmpty()) {
            f.board->setTool(Whiteboard::STAMP);
        } else {
            f.add("s", "stamp", 50, 50, 60, 40);
            f.board->setTool(Whiteboard::SELECT);
            f.board->selectShapeByID("s");
        }
        pointer.press(at(grab.x(), grab.y()));
        // An empty handle name serves both as the mark for drawing and as the expected resize
        // type, so one check fits both kinds of row.
        QCOMPARE(f.board->resizeType(), handle);
        // A drawn stamp has no id until the press creates it, so the id is read after the press in
        // either case.
        const QString id = f.board->selectedShapeID();
        pointer.moveTo(at(to.x(), to.y()));
        pointer.frames(3);
        pointer.release();
        QCOMPARE(QRectF(prop(*f.board, id, "x"), prop(*f.board, id, "y"), prop(*f.board, id, "width"),
                        prop(*f.board, id, "height")),
                 stored);
    }

    // A text box is moved by its centre handle only: a tap or a press on its
    // outline selects it and moves nothing.
    void textBoxGestures_data()
    {
        QTest::addColumn<bool>("selected"); // the box's border shows before the press
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QPointF>("stored");
        // The pointer also travels (30, 20) in this row, yet the box stays at (50, 50) and no
        // change is announced.
        QTest::newRow("tap with select") << false << QPointF(80, 60)
                                         << QStringList({"selected_tool_ready", "shape_selected"}) << QPointF(50, 50);
        // A press on the outline does log "ShapeMove", but the box stays put and no
        // "ShapePropsChanged" follows. Listeners see the start of a move without a result.
        QTest::newRow("press on the outline")
            << true << QPointF(100, 50) << QStringList({"selected_tool_ready", "shape_selected", "ShapeMove:t"})
            << QPointF(50, 50);
        // The handle sits at the middle of the box: 50 + 200 / 2 = 150 and 50 + 44 / 2 = 72. Being
        // a handle, it logs "ShapeResize" although the box is moved, not resized.
        QTest::newRow("the centre handle moves it")
            << true << QPointF(150, 72) << QStringList({"selected_tool_ready", "ShapeResize:t", "ShapePropsChanged:t"})
            << QPointF(80, 70);
    }
    void textBoxGestures()
    {
        QFETCH(bool, selected);
        QFETCH(QPointF, grab);
        QFETCH(QStringList, events);
        QFETCH(QPointF, stored);
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("t", "text", 50, 50, 200, 44);
        f.board->setTool(Whiteboard::SELECT);
        if (selected)
            f.board->selectShapeByID("t");
        f.takeLog();
        pointer.press(at(grab.x(), grab.y()));
        pointer.moveTo(at(grab.x() + 30, grab.y() + 20));
        pointer.frames(3);
        pointer.release();
        QCOMPARE(f.takeLog(), events);
        QCOMPARE(QPointF(prop(*f.board, "t", "x"), prop(*f.board, "t", "y")), stored);
        // The displayed position must agree with the record in the rows where the box moves and in
        // those where it stays.
        QCOMPARE(QPointF(f.board->shape("t")->x(), f.board->shape("t")->y()), stored);
        QVERIFY(f.board->shape("t")->shapeBorder());
        QCOMPARE(f.board->selectedShapeID(), QString("t"));
    }

    void areaSelection()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20);
        f.add("b", "rect", 100, 20);
        f.add("c", "rect", 300, 200);
        f.board->setTool(Whiteboard::SELECT);
        f.takeLog();
        // The press hits no shape, so the drag opens a band from (5, 5) to (200, 100). It reaches
        // "a" and "b", while "c" starts at (300, 200), beyond it.
        pointer.drag(at(5, 5), at(200, 100));
        // Several selected shapes are reported as one string of ids joined by commas, the same
        // form that selectShapeByID accepts.
        QCOMPARE(f.board->selectedShapeID(), QString("a,b"));
        QCOMPARE(f.takeLog(), QStringList{"shape_selected"});
        // A band over nothing selects nothing and says nothing.
        pointer.drag(at(200, 120), at(250, 150));
        // The first selection is gone as well: an empty band clears it instead of leaving it
        // standing, and it does so without an event.
        QCOMPARE(f.board->selectedShapeID(), QString());
        QVERIFY(f.takeLog().isEmpty());
    }

    void groupMoveByTheMultiSelectionBorder()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20);
        f.add("b", "rect", 100, 20);
        f.board->setTool(Whiteboard::SELECT);
        f.board->selectShapeByID("a,b");
        f.takeLog();
        // The border's outline runs along the band's top edge at y 20.
        pointer.press(at(70, 20));
        // The pointer goes by (30, 40), which takes "a" from (20, 20) to (50, 60) and "b" from
        // (100, 20) to (130, 60).
        pointer.moveTo(at(100, 60));
        pointer.frames(1);
        QCOMPARE(f.board->shape("b")->x(), 130.0); // the listed shapes follow the border during the gesture
        pointer.release();
        QCOMPARE(QPointF(prop(*f.board, "a", "x"), prop(*f.board, "a", "y")), QPointF(50, 60));
        QCOMPARE(QPointF(prop(*f.board, "b", "x"), prop(*f.board, "b", "y")), QPointF(130, 60));
        // The group is announced as one: a single move and a single change event, each with the
        // joined ids, not one per shape.
        QCOMPARE(f.takeLog(), QStringList({"selected_tool_ready", "ShapeMove:a,b", "ShapePropsChanged:a,b"}));
    }

    void deleteKeyAndNoTool()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.add("a", "rect", 20, 20);
        f.board->setTool(Whiteboard::SELECT);
        f.board->selectShapeByID("a");
        f.takeLog();
        f.stage.keyDown(Qt::Key_Backspace);
        // Backspace leaves the shape alone, so an impatient correction elsewhere on the keyboard
        // does not cost a drawing.
        QVERIFY(f.board->doesShapeExist("a"));
        f.stage.keyDown(Qt::Key_Delete);
        QVERIFY(!f.board->doesShapeExist("a"));
        QCOMPARE(f.takeLog(), QStringList({"ShapeDeleted:a", "selected_tool_ready"}));

        f.add("b", "rect", 20, 20);
        f.board->selectShapeByID("b");
        f.board->setTool(Whiteboard::NO_TOOL);
        // Selecting again after the tool change makes the starting state independent of what the
        // change does to a selection.
        f.board->selectShapeByID("b");
        f.takeLog();
        pointer.press(at(5, 200));
        // Without a tool, a press on an empty spot still takes the border off the selected shape.
        // The drag that follows draws nothing and logs nothing.
        QVERIFY(!f.board->shape("b")->shapeBorder());
        pointer.moveTo(at(50, 250));
        pointer.frames(2);
        pointer.release();
        QCOMPARE(f.board->shapeCount(), 1);
        QVERIFY(f.takeLog().isEmpty());
    }

    void aShapeRemovedDuringTheGestureIsPassedOver()
    {
        Fixture f;
        PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::RECTANGLE);
        pointer.press(at(20, 20));
        pointer.moveTo(at(60, 60));
        pointer.frames(1);
        const QString id = f.board->selectedShapeID();
        // The shape goes while the button is still down, so the later frames and the release run
        // with an id that no longer leads to a shape.
        f.board->deleteShapeByID(id, false);
        f.takeLog();
        pointer.frames(2);
        pointer.release();
        // The count looks for the change event alone, so other entries that the end of the gesture
        // may log do not matter here.
        QCOMPARE(count(f.takeLog(), "ShapePropsChanged"), 0);

        f.add("a", "rect", 20, 20, 100, 60);
        f.board->setTool(Whiteboard::SELECT);
        // The same check for a move, where the shape existed before the gesture instead of being
        // made by it.
        pointer.press(at(60, 50));
        f.board->deleteShapeByID("a", false);
        pointer.moveTo(at(90, 90));
        pointer.frames(2);
        pointer.release();
        QCOMPARE(count(f.takeLog(), "ShapePropsChanged"), 0);
    }
};

QTEST_MAIN(TestPointerGestures)
#include "tst_PointerGestures.moc"
