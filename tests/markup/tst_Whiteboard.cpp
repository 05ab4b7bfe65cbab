// The markup canvas over a drawing area on a stage, offscreen.
#include "CanvasFixture.h"
#include "ResizeBorder.h"
#include "SelectTool.h"
#include "Whiteboard.h"
#include "display/Container.h"
#include "display/ImageNode.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QtTest>

using namespace markup;

using markup::testing::Fixture;

// Each test builds its own Fixture and calls takeLog() after the set-up, so that the next
// comparison sees just the events of the step under test.
class TestWhiteboard : public QObject {
    Q_OBJECT
private slots:
    void threeShapesFromRecordsSelectFrontFlipDelete()
    {
        Fixture f;
        f.board->setTool(Whiteboard::SELECT);
        f.add("r", "rect", 10, 10);
        f.add("c", "circle", 100, 10);
        f.add("t", "tri", 200, 10);
        QCOMPARE(f.board->getAllShapeIndices(), QStringList({"r", "c", "t"}));
        f.takeLog();

        // A selection is a comma-joined list of ids. With these two selected the class is empty
        // and the single-shape getters return nothing, so a caller has to ask
        // multipleShapesSelected() first.
        f.board->selectShapeByID("r,c");
        QVERIFY(f.board->multipleShapesSelected());
        QCOMPARE(f.board->selectedShapeClass(), QString());
        QVERIFY(!f.board->selectedShapeProperties());
        QVERIFY(!f.board->selectedShape());
        ResizeBorder *multi = f.board->multiShapeBorder();
        QVERIFY(multi);
        QCOMPARE(multi->resizePoints(), 0);
        QCOMPARE(multi->numChildren(), 0);
        QCOMPARE(QPointF(multi->x(), multi->y()), QPointF(10, 10));
        QCOMPARE(multi->borderWidth(), int(100 + f.board->shape("c")->width() - 10));
        QCOMPARE(f.takeLog(), QStringList{"shape_selected"});

        f.board->bringShapeToFront("r,c");
        // Indices are listed from back to front. The ids are raised so that the first one named
        // ends on top, which turns r, c, t into t, c, r, and the whole move is reported as one
        // event.
        QCOMPARE(f.board->getAllShapeIndices(), QStringList({"t", "c", "r"}));
        // The group's border has to stay the last child, or the raised shapes would cover it.
        QCOMPARE(f.area->childAt(f.area->numChildren() - 1), static_cast<DisplayObject *>(multi));
        QCOMPARE(f.takeLog(), QStringList{"ShapeIndexChanged:r,c"});

        // Kept as a copy, so that it still holds the values from before the flip; two flips must
        // bring back exactly the same record.
        const QVariantList before = *f.board->getShapePropertiesArrayByID("t");
        f.board->flipShapeByID("t");
        QVERIFY(*f.board->getShapePropertiesArrayByID("t") != before);
        f.board->flipShapeByID("t");
        QCOMPARE(*f.board->getShapePropertiesArrayByID("t"), before);
        QCOMPARE(f.takeLog(), QStringList({"ShapePropsChanged:t", "ShapePropsChanged:t"}));

        f.board->deleteSelectedShape();
        // One event for each shape in selection order, then the ready event, which comes because
        // the select tool is active; deletions() makes the same call without a tool and gets none.
        QCOMPARE(f.takeLog(), QStringList({"ShapeDeleted:r", "ShapeDeleted:c", "selected_tool_ready"}));
        QCOMPARE(f.board->selectedShapeID(), QString());
        QCOMPARE(f.board->getAllShapeIndices(), QStringList{"t"});
        QCOMPARE(f.area->getChildIndex(multi), -1);
    }

    void setToolRules()
    {
        Fixture f;
        QObject button;
        button.setProperty("selected", false);
        QObject other;
        other.setProperty("selected", true);
        f.board->registerButton("rect", &button);
        f.board->registerButton("circle", &other);
        f.board->registerButton("bridestamp", &other);
        QVERIFY(f.board->hasRegisteredTool("rect"));
        QVERIFY(!f.board->hasRegisteredTool("bridestamp"));

        f.board->setTool("bridestamp");
        QCOMPARE(f.board->selectedTool(), QString());
        QVERIFY(f.takeLog().isEmpty());

        f.add("a", "rect", 0, 0);
        f.board->selectShapeByID("a");
        QVERIFY(f.board->shape("a")->shapeBorder());
        // Choosing select keeps the selection and its border, whereas a drawing tool drops both.
        // Setting the same tool twice still reports ready, so three calls give three events.
        f.board->setTool("select");
        QCOMPARE(f.board->selectedShapeID(), QString("a"));
        QVERIFY(f.board->shape("a")->shapeBorder());
        f.board->setTool("rect");
        f.board->setTool("rect");
        QCOMPARE(f.board->selectedShapeID(), QString());
        QVERIFY(!f.board->shape("a")->shapeBorder());
        QCOMPARE(f.takeLog(), QStringList({"shape_selected", "selected_tool_ready", "selected_tool_ready",
                                           "selected_tool_ready"}));
        QCOMPARE(button.property("selected"), QVariant(true));
        QCOMPARE(other.property("selected"), QVariant(false));
        QCOMPARE(f.board->selectedToolProperties(), ShapeProps::defaults("rect"));
    }

    void toolSettingsReachSelectedShapesOfTheirClass()
    {
        Fixture f;
        f.add("a", "rect", 0, 0);
        f.add("b", "rect", 50, 0);
        f.add("c", "circle", 100, 0);
        // b gets its own colour, which differs from the one in the tool's settings that the bar
        // sends later.
        f.board->updateShapePropertiesByID("b", {{"lineColor", 0x00FF00u}}, false);
        f.board->selectShapeByID("a,b");
        f.takeLog();
        // The bar's record is whole: its stale line colour must not reach b.
        QVariantMap bar = f.board->getToolSettings("rect");
        // fillAlpha is the one key that differs from the stored settings, so it is the one that
        // may reach the selected shapes.
        bar.insert("fillAlpha", 50.0);
        f.board->updateToolSettings("rect", bar);
        QCOMPARE(f.takeLog(), QStringList({"ShapePropsChanged:a", "ShapePropsChanged:b"}));
        QCOMPARE(f.board->shape("a")->getShapeProperty("fillAlpha").toDouble(), 50.0);
        QCOMPARE(f.board->shape("b")->getShapeProperty("fillAlpha").toDouble(), 50.0);
        QCOMPARE(f.board->shape("b")->getShapeProperty("lineColor").toUInt(), 0x00FF00u);

        // A mixed selection takes nothing from the bar. The tool still stores the new value, so
        // the two part ways: 20 in the settings, 50 on the shape.
        f.board->selectShapeByID("a,c");
        f.takeLog();
        bar.insert("fillAlpha", 20.0);
        f.board->updateToolSettings("rect", bar);
        QVERIFY(f.takeLog().isEmpty());
        QCOMPARE(f.board->shape("a")->getShapeProperty("fillAlpha").toDouble(), 50.0);
        QCOMPARE(f.board->getToolSettings("rect").value("fillAlpha").toDouble(), 20.0);

        // The bar filled from one selected shape: a key set back to the
        // tool's stored value still counts as the user's change.
        f.board->updateShapePropertiesByID("a", {{"lineThickness", 4}}, false);
        f.board->selectShapeByID("a");
        QVariantMap fromShape = f.board->getToolSettings("rect");
        for (auto it = fromShape.begin(); it != fromShape.end(); ++it)
            it.value() = f.board->shape("a")->getShapeProperty(it.key());
        // a holds 4 and the tool stores 0, so the 0 sent here equals the tool's value and differs
        // only from the shape's. Comparing against the tool's settings alone would lose the
        // change.
        fromShape.insert("lineThickness", f.board->getToolSettings("rect").value("lineThickness"));
        f.takeLog();
        f.board->updateToolSettings("rect", fromShape);
        QCOMPARE(f.takeLog(), QStringList{"ShapePropsChanged:a"});
        QCOMPARE(f.board->shape("a")->getShapeProperty("lineThickness"), QVariant(0));
        QCOMPARE(f.board->shape("a")->getShapeProperty("fillAlpha").toDouble(), 50.0);

        f.board->selectShapeByID("c");
        f.takeLog();
        // The single-property call changes the selected shape without an event, unlike
        // updateToolSettings().
        f.board->updateToolProperty("circle", "lineThickness", 7);
        QVERIFY(f.takeLog().isEmpty());
        QCOMPARE(f.board->shape("c")->getShapeProperty("lineThickness"), QVariant(7));
        f.board->updateToolSettings("no_tool", {{"lineThickness", 3}});
        QVERIFY(!f.board->toolSettingsRecord("no_tool"));
        // The record is handed out live: an insert through it shows up in the next
        // getToolSettings().
        f.board->toolSettingsRecord("circle")->insert("x", 5);
        QCOMPARE(f.board->getToolSettings("circle").value("x"), QVariant(5));
    }

    void createShapeRules()
    {
        Fixture f;
        // Not const, because createShape() writes the held values back into the caller's record: x
        // goes in as -5 and comes out as 0.
        QVariantMap record{{"className", "rect"}, {"x", -5}, {"y", 3}, {"width", 10}, {"height", 10}};
        const auto id = f.board->createShape(record);
        QVERIFY(id);
        QCOMPARE(record.value("x"), QVariant(0));
        QCOMPARE(f.board->shape(*id)->getShapeProperty("x"), QVariant(0));
        // A tool that draws no shape, an unknown class and a missing class are each refused with
        // an empty result, and neither the count nor the log changes.
        QVERIFY(!f.board->createShape(QVariantMap{{"className", "select"}}));
        QVERIFY(!f.board->createShape(QVariantMap{{"className", "bridestamp"}}));
        QVERIFY(!f.board->createShape(QVariantMap{{"x", 1}}));
        QCOMPARE(f.board->shapeCount(), 1);
        QVERIFY(f.takeLog().isEmpty());
        // A second record under a shown id replaces the shape instead of orphaning it.
        f.board->createShape(QVariantMap{{"id", *id}, {"className", "circle"}});
        QCOMPARE(f.board->shapeCount(), 1);
        QCOMPARE(f.area->numChildren(), 1);
        QCOMPARE(f.board->shape(*id)->className(), QString("circle"));
    }

    void zOrder()
    {
        Fixture f;
        // The background takes child 0, so the first shape has index 1.
        f.board->setBackgroundImage(QImage(100, 80, QImage::Format_RGB32), "p1.png", false);
        f.add("a", "rect", 0, 0);
        f.add("b", "rect", 0, 0);
        f.add("c", "rect", 0, 0);
        QCOMPARE(f.board->getShapeIndex("a"), 1);
        QCOMPARE(f.board->getAllShapeIndices(), QStringList({"a", "b", "c"}));
        // -1 means the top. So does an index past the end, as in the next call: the area has four
        // children, numbered 0 to 3, and is given 4.
        f.board->updateShapeIndex("a", -1);
        QCOMPARE(f.board->getAllShapeIndices(), QStringList({"b", "c", "a"}));
        f.board->updateShapeIndex("b", f.area->numChildren());
        QCOMPARE(f.board->getAllShapeIndices(), QStringList({"c", "a", "b"}));
        f.board->selectShapeByID("a,b,c");
        f.board->bringShapeToFront("a,b,c");
        QCOMPARE(f.board->getAllShapeIndices(), QStringList({"c", "b", "a"}));
        QCOMPARE(f.area->childAt(f.area->numChildren() - 1), static_cast<DisplayObject *>(f.board->multiShapeBorder()));
        QCOMPARE(f.area->childAt(0), static_cast<DisplayObject *>(f.board->backgroundImage()));
        QCOMPARE(f.board->getShapeIndex("nope"), -1);
    }

    void deletions()
    {
        Fixture f;
        f.add("a", "rect", 0, 0);
        f.add("b", "rect", 0, 0);
        // A name that is no tool leaves none active, so no ready event follows the deletions.
        f.board->setTool("no_tool");
        f.board->selectShapeByID("a,b");
        f.takeLog();
        f.board->deleteSelectedShape();
        QCOMPARE(f.takeLog(), QStringList({"ShapeDeleted:a", "ShapeDeleted:b"}));

        f.add("c", "rect", 0, 0);
        f.board->setTool("select");
        f.board->selectShapeByID("c,gone");
        f.takeLog();
        // With false, no ShapeDeleted event is sent and the selection string survives, although it
        // now names no existing shape; the class therefore comes back empty.
        f.board->deleteAllShapes(false);
        QCOMPARE(f.takeLog(), QStringList{"selected_tool_ready"});
        QCOMPARE(f.board->selectedShapeID(), QString("c,gone"));
        QCOMPARE(f.board->shapeCount(), 0);
        QCOMPARE(f.board->selectedShapeClass(), QString());
        f.board->deleteShapeByID("gone");
        QVERIFY(f.takeLog().isEmpty());
    }

    void backgroundAndRotation()
    {
        Fixture f;
        f.board->setBackgroundRotation(90);
        QCOMPARE(f.board->backgroundRotation(), 0.0);
        QVERIFY(f.takeLog().isEmpty());

        // With false the image is set silently; the event waits for
        // dispatchBackgroundAddedEvent().
        f.board->setBackgroundImage(QImage(300, 200, QImage::Format_RGB32), "page.png", false);
        QVERIFY(f.takeLog().isEmpty());
        f.board->dispatchBackgroundAddedEvent();
        QCOMPARE(f.takeLog(), QStringList{"background_added"});
        QVERIFY(f.board->hasBackgroundImage());
        QCOMPARE(f.board->backgroundImageURL(), QString("page.png"));
        f.add("inside", "rect", 10, 10, 100, 100);
        // After a quarter turn the page is 200 wide and 300 high. The shape from x 250 to 270 then
        // falls off it and is hidden, while the one from 10 to 110 still fits.
        f.add("wide", "rect", 250, 10, 20, 20);
        f.board->setBackgroundRotation(90);
        QCOMPARE(f.board->backgroundImageWidthRotated(), 200.0);
        QCOMPARE(f.board->backgroundImageHeightRotated(), 300.0);
        QCOMPARE(f.takeLog(), QStringList{"backgroundRotated"});
        QVERIFY(f.board->shape("inside")->visible());
        QVERIFY(!f.board->shape("wide")->visible());
        QVERIFY(!f.board->shape("wide")->includeInLayout());
        // The rotated page stays centred in the area.
        const QRectF page = f.board->backgroundImage()->stageBounds();
        // The stage point (210,160) is (200,150) inside the area, which starts at (10,10).
        QCOMPARE(page.center(), QPointF(210, 160));
        f.board->setBackgroundRotation(0);
        QVERIFY(f.board->shape("wide")->visible());
        f.takeLog();

        // A press on the page finds no shape; one on a shape finds it.
        QCOMPARE(f.board->getShapeUnderPoint(QPointF(405, 305)), nullptr);
        // Converted from the page's own coordinates, so the point stays near the page's
        // bottom-right corner wherever the page lies.
        const QPointF onPage = f.board->backgroundImage()->localToGlobal(QPointF(290, 190));
        QCOMPARE(f.board->getShapeUnderPoint(onPage), nullptr);
        QCOMPARE(f.board->getShapeUnderPoint(QPointF(60, 60)), f.board->shape("inside"));

        f.board->removeBackgroundImage();
        QCOMPARE(f.takeLog(), QStringList{"background_removed"});
        QVERIFY(!f.board->hasBackgroundImage());
        QCOMPARE(f.board->backgroundImageWidth(), 0.0);
    }

    void snapshotIsOpaque300DpiWithoutBorders()
    {
        Fixture f;
        // At 96 units to the inch this is 1 by 0.5 inch, which makes 300 by 150 pixels at 300 dpi.
        f.area->setSize(QSizeF(96, 48));
        f.add("a", "rect", 10, 10, 20, 20);
        f.add("b", "rect", 50, 10, 20, 20);
        f.add("c", "rect", 50, 30, 20, 10);
        f.board->selectShapeByID("a");
        f.board->shape("a")->setShapeBorder(true);
        f.board->selectShapeByID("b,c");
        // a is no longer selected but gets its border back by hand, so the snapshot has to leave
        // out a single shape's border and the group's border at once, and have both in place
        // afterwards.
        f.board->shape("a")->setShapeBorder(true);
        f.takeLog();
        Whiteboard::Snapshot snap = f.board->getSnapshot();
        QCOMPARE(f.takeLog(), QStringList{"snapshot_ready"});
        QVERIFY(f.board->shape("a")->shapeBorder());
        QVERIFY(f.area->getChildIndex(f.board->multiShapeBorder()) >= 0);

        QBuffer buffer(&snap.png);
        QImageReader reader(&buffer, "png");
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(300, 150));
        QCOMPARE(snap.size, image.size());
        QVERIFY(!image.hasAlphaChannel());
        // PNG stores whole pixels per metre, so 300 dpi comes back as 11811 * 0.0254, about
        // 299.999, and needs rounding.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
        const double s = 300.0 / 96;
        // Inside a shape its fill; where a border's handle would be, white.
        QCOMPARE(image.pixelColor(int(20 * s), int(20 * s)), QColor(0x33, 0x66, 0xCC));
        QCOMPARE(image.pixelColor(int(4 * s), int(4 * s)), QColor(Qt::white));
        // Left of b, which starts at 50, and halfway down the group's span of 10 to 40, where a
        // side handle would sit.
        QCOMPARE(image.pixelColor(int(48 * s), int(25 * s)), QColor(Qt::white));
    }

    void bordersRelayMovesAndResizes()
    {
        Fixture f;
        f.add("a", "rect", 20, 20, 100, 60);
        f.board->setTool("select");
        f.board->selectShapeByID("a");
        f.takeLog();
        // The area is at (10,10): the shape's bottom-right corner is (130,90).
        f.stage.pointerDown(QPointF(130, 90));
        // In the area this is (60,50), inside the shape and away from its corners, so the press
        // counts as a move and not as a resize.
        f.stage.pointerDown(QPointF(70, 60));
        QCOMPARE(f.takeLog(),
                 QStringList({"shape_selected", "ShapeResize:a", "selected_tool_ready", "ShapeMove:a"}));
        f.board->removeInternalListeners();
        f.stage.pointerDown(QPointF(70, 60));
        QVERIFY(f.takeLog().isEmpty());
    }

    void shapesOutlivingTheCanvasDoNotCallIt()
    {
        Fixture f;
        f.add("a", "rect", 20, 20, 100, 60);
        f.add("b", "rect", 200, 20, 50, 50);
        f.board->selectShapeByID("a,b");
        f.board->shape("a")->setShapeBorder(true);
        f.takeLog();
        f.board.reset();
        // The area still holds the shapes and the group's border; presses on
        // a's handle (which sticks out of the group's border) and on the
        // group's border reach nobody instead of a canvas that is gone.
        QCOMPARE(f.area->numChildren(), 3);
        // This is (17,17) in the area, just outside a's corner at (20,20).
        f.stage.pointerDown(QPointF(27, 27));
        // This is (140,30) in the area, in the gap between a, which ends at 120, and b, which
        // starts at 200, so the group's border alone is hit.
        f.stage.pointerDown(QPointF(150, 40));
        QVERIFY(f.log.isEmpty());
    }

    void brokenAndManyRecords()
    {
        Fixture f;
        f.board->setTool("select");
        QElapsedTimer timer;
        timer.start();
        const QVariantList bad{std::nan(""), 1e308, -1e308, -7, "abc", QVariantList{}, QVariant()};
        int made = 0;
        for (int i = 0; i < 100000; ++i) {
            static const QStringList classes{"rect", "circle", "tri", "wedge?", "", "select", "<script>"};
            QVariantMap r{{"className", classes[i % classes.size()]}};
            // Two records in three get the plain number i % 500 for these keys; each third one
            // gets a single bad value for all of them.
            for (const char *k : {"x", "y", "width", "height", "lineThickness", "lineAlpha", "fillColor"})
                r.insert(k, i % 3 ? QVariant(i % 500) : bad[(i / 3) % bad.size()]);
            if (f.board->createShape(r))
                ++made;
        }
        QCOMPARE(made, f.board->shapeCount());
        // Three of the seven class names draw a shape, so about 3/7 of the 100000 records, or
        // 42858, can be taken.
        QVERIFY(made > 40000);
        // Every export of every shape is finite text.
        int checked = 0;
        for (const QString &id : f.board->getAllShapeIndices()) {
            // Exports each 97th shape, starting with the first, which keeps the run short.
            if (checked++ % 97)
                continue;
            const QString text = f.board->getShapeSVGTagByID(id) + f.board->getShapeCanvasScriptByID(id);
            QVERIFY2(!text.contains("NaN") && !text.contains("Infinity") && !text.isEmpty(), qPrintable(text));
        }
        const QStringList ids = f.board->getAllShapeIndices();
        f.board->selectShapeByID(ids.join(','));
        QVERIFY(f.board->multiShapeBorder());
        f.takeLog();
        f.board->deleteSelectedShape();
        // One ShapeDeleted for each shape and a single ready event at the end, not one ready event
        // per shape.
        QCOMPARE(f.log.size(), made + 1);
        QCOMPARE(f.log.last(), QString("selected_tool_ready"));
        QCOMPARE(f.board->shapeCount(), 0);
        QCOMPARE(f.area->numChildren(), 0);
        f.stage.frame();
        // Generous for a sanitizer build on a shared machine; quadratic work would take minutes.
        QVERIFY2(timer.elapsed() < 120000, qPrintable(QString::number(timer.elapsed())));
    }

    void areaSelectionSelectsThroughTheCanvas()
    {
        Fixture f;
        f.add("a", "rect", 20, 20);
        f.add("b", "rect", 200, 200);
        f.takeLog();
        // The rectangle from (0,0) to (100,100) reaches a at (20,20) but not b at (200,200), and
        // the selection is reported once, after endSelection().
        f.board->selectTool()->beginSelection(0, 0);
        f.board->selectTool()->updateSelectionArea(100, 100);
        f.board->selectTool()->endSelection();
        QCOMPARE(f.board->selectedShapeID(), QString("a"));
        QCOMPARE(f.takeLog(), QStringList{"shape_selected"});
    }
};

QTEST_MAIN(TestWhiteboard)
#include "tst_Whiteboard.moc"
