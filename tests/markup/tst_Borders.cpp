// The markup event record, the dispatcher under it, and the selection border.
#include "ResizeBorder.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"

#include <QtTest>

using namespace markup;

// Three layers are tested from the bottom up: the event record and its copy, the order in which
// listeners run, and the border that turns presses on its handles into shape events.
class TestBorders : public QObject {
    Q_OBJECT
private slots:
    // The handle look is static and outlives each border. QtTest runs this after every test and
    // data row; without it the size of 40 set in one test would shift the handle positions
    // expected in others.
    void cleanup() { ResizeBorder::resetHandleLook(); }

    void shapeEventDefaultsCloneAndText()
    {
        const ShapeEvent plain(ShapeEvent::SHAPE_MOVE);
        QVERIFY(plain.bubbles());
        QVERIFY(!plain.cancelable());
        QCOMPARE(plain.shapeID(), QString());
        QCOMPARE(plain.resizeType(), QString());

        // Both flags are the opposite of the defaults checked above, so a clone that fell back to
        // the defaults would show up in the text comparison.
        const ShapeEvent full(ShapeEvent::SHAPE_RESIZE, false, true, "a,b", 3.5, -2, "top-left", nullptr, true,
                              false, true, true, 7);
        const auto copy = full.clone();
        // The clone comes back through a base pointer, and the cast proves that it is still a full
        // ShapeEvent and not a sliced base event.
        const auto *shape = dynamic_cast<const ShapeEvent *>(copy.get());
        QVERIFY(shape);
        QCOMPARE(shape->toString(), full.toString());
        // The text is fixed down to the number format: -2 is written without decimals and an
        // absent related object as null.
        QCOMPARE(full.toString(),
                 QStringLiteral("[ShapeEvent type=\"ShapeResize\" bubbles=false cancelable=true shapeID=\"a,b\" "
                                "localX=3.5 localY=-2 resizeType=\"top-left\" relatedObject=null ctrlKey=true "
                                "altKey=false shiftKey=true buttonDown=true delta=7]"));
    }

    void dispatchRunsCaptureTargetBubbleByPriority()
    {
        auto root = std::make_shared<DisplayObject>();
        auto child = std::make_shared<DisplayObject>();
        root->addChild(child);
        QStringList log;
        // The last argument registers this listener for the capture phase, which runs from the
        // root down before the target is reached.
        root->addEventListener("x", [&](MarkupEvent &) { log << "root-capture"; }, true);
        root->addEventListener("x", [&](MarkupEvent &) { log << "root-bubble"; });
        // The low priority is added first. If listeners ran in the order they were added, the log
        // would show "low" ahead of "high".
        child->addEventListener("x", [&](MarkupEvent &) { log << "low"; }, false, 0);
        child->addEventListener("x", [&](MarkupEvent &) { log << "high"; }, false, 5);
        MarkupEvent e("x", true);
        child->dispatchEvent(e);
        QCOMPARE(log, QStringList({"root-capture", "high", "low", "root-bubble"}));

        log.clear();
        // An event that does not bubble still passes through the capture phase on its way down;
        // only the way back up is left out.
        MarkupEvent quiet("x", false);
        child->dispatchEvent(quiet);
        QCOMPARE(log, QStringList({"root-capture", "high", "low"}));
    }

    void stoppingAndNestingAndWeakListeners()
    {
        auto root = std::make_shared<DisplayObject>();
        auto child = std::make_shared<DisplayObject>();
        root->addChild(child);
        QStringList log;
        // Priority 1 makes this listener run first. Its stop call silences both the other listener
        // on the same object and the bubbling to the root.
        child->addEventListener("x", [&](MarkupEvent &e) {
            log << "first";
            e.stopImmediatePropagation();
        }, false, 1);
        child->addEventListener("x", [&](MarkupEvent &) { log << "second"; });
        root->addEventListener("x", [&](MarkupEvent &) { log << "root"; });
        MarkupEvent e("x", true);
        child->dispatchEvent(e);
        QCOMPARE(log, QStringList({"first"}));

        // A listener that dispatches again finishes the inner event first.
        log.clear();
        // The nested dispatch is synchronous, so the inner listener has to log between the two
        // entries of the outer one. The dispatcher's state must therefore allow re-entry on the
        // same object.
        root->addEventListener("outer", [&](MarkupEvent &) {
            log << "outer-start";
            MarkupEvent inner("inner");
            root->dispatchEvent(inner);
            log << "outer-end";
        });
        root->addEventListener("inner", [&](MarkupEvent &) { log << "inner"; });
        MarkupEvent outer("outer");
        root->dispatchEvent(outer);
        QCOMPARE(log, QStringList({"outer-start", "inner", "outer-end"}));

        int calls = 0;
        {
            // The listener's life is tied to this object. It is destroyed at the closing brace,
            // and the listener must be gone by then, even before another event is dispatched.
            QObject context;
            root->addEventListener("weak", [&](MarkupEvent &) { ++calls; }, false, 0, &context);
            QVERIFY(root->hasEventListener("weak"));
        }
        QVERIFY(!root->hasEventListener("weak"));
        MarkupEvent weak("weak");
        root->dispatchEvent(weak);
        QCOMPARE(calls, 0);
        // willTrigger also looks at the ancestors: "outer" is registered on the root alone, yet
        // the child answers true. A type without a listener gives false.
        QVERIFY(child->willTrigger("outer"));
        QVERIFY(!root->willTrigger("second"));
    }

    // A handle is 8 px wide by default and is placed by its top-left corner, so 4 is taken off
    // each point. For the border at (10,20) sized 100 by 50, bottom-right is 10+100-4 = 106 and
    // 20+50-4 = 66, and the centre is 10+50-4 = 56 and 20+25-4 = 41.
    void handlePositions_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QPointF>("at");
        QTest::addRow("top-left") << 10 << 20 << 100 << 50 << "top-left" << QPointF(6, 16);
        QTest::addRow("bottom-right") << 10 << 20 << 100 << 50 << "bottom-right" << QPointF(106, 66);
        QTest::addRow("bottom-left") << 10 << 20 << 100 << 50 << "bottom-left" << QPointF(6, 66);
        QTest::addRow("top-right") << 10 << 20 << 100 << 50 << "top-right" << QPointF(106, 16);
        QTest::addRow("top-middle") << 10 << 20 << 100 << 50 << "top-middle" << QPointF(56, 16);
        QTest::addRow("left-middle") << 10 << 20 << 100 << 50 << "left-middle" << QPointF(6, 41);
        QTest::addRow("bottom-middle") << 10 << 20 << 100 << 50 << "bottom-middle" << QPointF(56, 66);
        QTest::addRow("right-middle") << 10 << 20 << 100 << 50 << "right-middle" << QPointF(106, 41);
        QTest::addRow("center") << 10 << 20 << 100 << 50 << "center" << QPointF(56, 41);
        QTest::addRow("a 0 x 0 border puts every handle at minus half") << 0 << 0 << 0 << 0 << "bottom-right"
                                                                        << QPointF(-4, -4);
        // The sign of the width is kept for the handles, so "top-right" lies left of the anchor:
        // 0-40-4 = -44.
        QTest::addRow("a negative width follows the table") << 0 << 0 << -40 << 10 << "top-right"
                                                            << QPointF(-44, -4);
    }
    void handlePositions()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QString, handle);
        QFETCH(QPointF, at);
        // All nine handles are asked for, because the centre one exists only at that count.
        ResizeBorder border("s", x, y, w, h, 9);
        const DisplayObject *node = border.childByName(handle);
        QVERIFY(node);
        QCOMPARE(QPointF(node->x(), node->y()), at);
        // The measured size drops the sign that the handle positions keep.
        QCOMPARE(border.measuredSize(), QSizeF(std::abs(w), std::abs(h)));
    }

    void handleCountIsHeldTo0To9_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("drawn");
        QTest::addRow("12 draws 9") << 12 << 9;
        QTest::addRow("-1 draws none") << -1 << 0;
        QTest::addRow("2 are the diagonal's ends") << 2 << 2;
        QTest::addRow("8 leave out the centre") << 8 << 8;
    }
    void handleCountIsHeldTo0To9()
    {
        QFETCH(int, asked);
        QFETCH(int, drawn);
        ResizeBorder border("s", 0, 0, 10, 10, asked);
        // The count is clamped when it is taken in, so the getter reports the number drawn and not
        // the number asked for.
        QCOMPARE(border.resizePoints(), drawn);
        QCOMPARE(border.numChildren(), drawn);
        // The handles drawn are a leading part of the name list. Its order therefore decides which
        // ones a small count shows, and moving a name changes the look of borders with few
        // handles.
        for (int i = 0; i < drawn; ++i)
            QCOMPARE(border.childAt(i)->name(), ResizeBorder::handleNames()[i]);
        QCOMPARE(border.childByName("center") != nullptr, drawn == 9);
    }

    void updateConvertsAndRedraws()
    {
        ResizeBorder border("s", 0, 0, 10, 10);
        const int renders = border.renderCount();
        // An empty list of changes must not cost a redraw.
        border.update({});
        QCOMPARE(border.renderCount(), renders);
        // Three changes in one call cause a single redraw. The width 120.7 is cut to 120, the
        // alpha 50 becomes 0.5, and the unknown property is ignored without an error.
        border.update({QVariantMap{{"prop", "width"}, {"value", 120.7}},
                       QVariantMap{{"prop", "borderAlpha"}, {"value", 50}},
                       QVariantMap{{"prop", "nonsense"}, {"value", 3}}});
        QCOMPARE(border.renderCount(), renders + 1);
        QCOMPARE(border.borderWidth(), 120);
        QCOMPARE(border.borderAlphaFraction(), 0.5);
        // QColor stores its channels as integers, so half opacity does not come back exactly and
        // is compared as a rounded percentage.
        QCOMPARE(qRound(border.graphics().items().front().pen.color().alphaF() * 100), 50);
        QCOMPARE(border.childByName("right-middle")->x(), 120 - 4.0);
    }

    void handleLookAppliesToHandlesMadeLater()
    {
        ResizeBorder before("a", 0, 0, 10, 10);
        // These setters are static and affect the handles built afterwards. The border made above
        // keeps its old look until then.
        ResizeBorder::setResizeNodeAlpha(50);
        ResizeBorder::setResizeNodeWidth(40);
        QCOMPARE(ResizeBorder::resizeNodeAlpha(), 50.0);
        ResizeBorder after("b", 0, 0, 10, 10);
        // The opacity is read from the pen the handle was drawn with, so the check covers the
        // drawing and not the static setting.
        const auto alpha = [](const ResizeBorder &b) {
            return qRound(b.childByName("top-left")->graphics().items().front().pen.color().alphaF() * 100);
        };
        QCOMPARE(alpha(before), 100);
        QCOMPARE(alpha(after), 50);
        // Half of the new width of 40 is 20, which puts the corner handle at -20, while the older
        // border still has its handle at -4.
        QCOMPARE(after.childByName("top-left")->x(), -20.0);
        QCOMPARE(before.childByName("top-left")->x(), -4.0);
    }

    void pressesOnHandlesAndInside_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("reachesShape");
        // The shape sits at (10,10) and the border is 100 by 50, so the stage point (110,60) is
        // the middle of the bottom-right handle. One press must not start a move as well as a
        // resize.
        QTest::addRow("a handle resizes only") << true << QPointF(110, 60) << QStringList{"ShapeResize:bottom-right"}
                                              << false;
        QTest::addRow("inside a filled border moves") << true << QPointF(50, 40) << QStringList{"ShapeMove:"}
                                                     << false;
        // The point lies on the left side, between the handles: left-middle covers y 31 to 39 and
        // bottom-left 56 to 64, so y 50 hits just the line.
        QTest::addRow("the outline of an unfilled border moves") << false << QPointF(10, 50)
                                                                << QStringList{"ShapeMove:"} << false;
        QTest::addRow("inside an unfilled border reaches the shape") << false << QPointF(50, 40) << QStringList{}
                                                                    << true;
    }
    void pressesOnHandlesAndInside()
    {
        QFETCH(bool, fill);
        QFETCH(QPointF, press);
        QFETCH(QStringList, events);
        QFETCH(bool, reachesShape);
        Stage stage(QSize(200, 200));
        auto shape = std::make_shared<DisplayObject>();
        shape->setId("s1");
        // The shape gets a fill of its own, so that a press which falls through the unfilled
        // border has something to land on.
        shape->graphics().beginFill(0x00FF00, 1);
        shape->graphics().drawRect(0, 0, 100, 50);
        shape->move(10, 10);
        stage.addChild(shape);
        auto border = std::make_shared<ResizeBorder>("s1", 0, 0, 100, 50, 8, true, fill);
        shape->addChild(border);
        QStringList got;
        bool shapeSawPress = false;
        // The listeners sit on the shape, the border's parent, and hear the events because these
        // bubble. The id must be the one the border was built with.
        for (const QString &type : {ShapeEvent::SHAPE_MOVE, ShapeEvent::SHAPE_RESIZE}) {
            shape->addEventListener(type, [&](MarkupEvent &e) {
                const auto &se = static_cast<ShapeEvent &>(e);
                QCOMPARE(se.shapeID(), QString("s1"));
                got << se.type() + ":" + se.resizeType();
            });
        }
        // This listener tells whether the raw press got past the border. A press that the border
        // turns into a move or a resize must not reach the shape too.
        shape->addEventListener(PointerEvent::POINTER_DOWN, [&](MarkupEvent &) { shapeSawPress = true; });
        stage.pointerDown(press);
        QCOMPARE(got, events);
        QCOMPARE(shapeSawPress, reachesShape);
    }
};

// Builds the main function that runs the slots. The include after it brings in the meta-object
// code for the class above, through which QtTest finds them.
QTEST_MAIN(TestBorders)
#include "tst_Borders.moc"
