// The line: arrow heads and their barbs, thickness and arrow counts, the
// two-handle border, and the export texts, byte for byte.
#include "CanvasFixture.h"
#include "PointerDriver.h"
#include "ResizeBorder.h"
#include "shapes/LineTool.h"

#include <QtTest>

using namespace markup;

namespace {
// Gives the property map of one line. The width and height are signed, so the end point is (x + w,
// y + h) and may lie left of or above the start. No id is set, and the alpha of 50 is a percentage
// that the exports write as 0.5.
QVariantMap line(int x, int y, int w, int h, int arrows, int thickness = 2)
{
    return {{"className", "line"}, {"x", x},          {"y", y},         {"width", w},      {"height", h},
            {"lineThickness", thickness}, {"lineColor", 0xFF0000u}, {"lineAlpha", 50}, {"arrows", arrows}};
}
} // namespace

class TestLineShape : public QObject {
    Q_OBJECT
private slots:
    // The expected points follow from barbs that end 10 units from the tip at 45 degrees to the
    // line: 10 / sqrt(2) = 7.071. For the 100 x 0 line the first head has its tip at (0,0) and
    // barbs at x 7.071, the second its tip at (100,0) and barbs at x 100 - 7.071 = 92.929.
    void barbs_data()
    {
        QTest::addColumn<QVariantMap>("props");
        QTest::addColumn<QList<QPointF>>("points"); // every head: barb, tip, barb (absolute)
        QTest::addRow("100 x 0, two heads")
            << line(0, 0, 100, 0, 2)
            << QList<QPointF>{{7.071, -7.071}, {0, 0}, {7.071, 7.071}, {92.929, -7.071}, {100, 0}, {92.929, 7.071}};
        // With one arrow the head sits at the start point, not at the end. Its barbs lie at y 20 +
        // 7.071 = 27.071, below the tip and along the line.
        QTest::addRow("straight down from (10,20), one head: points up")
            << line(10, 20, 0, 50, 1) << QList<QPointF>{{17.071, 27.071}, {10, 20}, {2.929, 27.071}};
        // A line without length has no direction of its own and is treated like one running to the
        // right: the barbs lie at x 5 + 7.071 = 12.071 and y 5 -/+ 7.071.
        QTest::addRow("zero length, one head: points left")
            << line(5, 5, 0, 0, 1) << QList<QPointF>{{12.071, -2.071}, {5, 5}, {12.071, 12.071}};
        QTest::addRow("arrows 3 behaves as 2") << line(0, 0, 100, 0, 3)
                                                << QList<QPointF>{{7.071, -7.071}, {0, 0}, {7.071, 7.071},
                                                                  {92.929, -7.071}, {100, 0}, {92.929, 7.071}};
        QTest::addRow("arrows -1: none") << line(0, 0, 100, 0, -1) << QList<QPointF>{};
    }
    void barbs()
    {
        QFETCH(QVariantMap, props);
        QFETCH(QList<QPointF>, points);
        const auto cmds = LineTool::getArrowPoints(props["arrows"].toInt(), props["x"].toInt(), props["y"].toInt(),
                                                   props["width"].toInt(), props["height"].toInt(), true);
        // The sizes are compared first because the loop indexes points by the positions of cmds; a
        // failed QCOMPARE leaves the function before that.
        QCOMPARE(int(cmds.size()), int(points.size()));
        for (size_t i = 0; i < cmds.size(); ++i) {
            // Each head is three commands: a move to the first barb, a line to the tip, a line to
            // the other barb. Indexes 0 and 3 therefore start a head.
            QCOMPARE(cmds[i].op, i % 3 == 0 ? 'M' : 'L');
            QVERIFY2(std::abs(cmds[i].x - points[i].x()) < 1e-3 && std::abs(cmds[i].y - points[i].y()) < 1e-3,
                     qPrintable(QString("%1: %2 %3").arg(i).arg(cmds[i].x).arg(cmds[i].y)));
        }
        // The arrow count is kept as given.
        const auto shape = LineTool::create(&props);
        // Counts such as 3 and -1 are limited for drawing only; the property must still give back
        // 3 and -1.
        QCOMPARE(shape->getShapeProperty("arrows"), props["arrows"]);
    }

    void exportGoldens()
    {
        const QVariantMap p = line(0, 0, 100, 0, 2);
        const QString svg = LineTool::getSvgTagFromProps(p);
        // The shaft and both heads share one path, shaft first. The numbers are compared with all
        // their digits, and the x and y of a barb differ in the last one, so even a
        // harmless-looking reordering of the arithmetic can fail here.
        QVERIFY2(svg.startsWith("<path d=\"M0 0 L100 0 M7.0710678118654755 -7.071067811865475 L0 0 "
                                "L7.0710678118654755 7.071067811865475 M92.92893218813452 -7.071067811865475 "
                                "L100 0 L92.92893218813452 7.071067811865475\""),
                 qPrintable(svg));
        QVERIFY(svg.endsWith("\" fill=\"none\" style=\"stroke:#ff0000;stroke-width:2;stroke-opacity:0.5\"/>"));
        QVERIFY(!svg.contains('Z'));
        // The end point is (10 + 30, 20 - 40) = (40,-20), and 0 arrows add no head commands. The
        // blank after the last semicolon is part of the expected text.
        QCOMPARE(LineTool::getCanvasScriptFromProps(line(10, 20, 30, -40, 0), "c2"),
                 QString("c2.strokeStyle = \"rgba(255,0,0,0.5)\"; c2.lineWidth = 2; c2.beginPath(); "
                         "c2.moveTo(10,20); c2.lineTo(40,-20); c2.stroke(); "));
        QCOMPARE(LineTool::getSvgTagFromProps({{"className", "rect"}}), QString());
        QCOMPARE(LineTool::getCanvasScriptFromProps({}), QString());
    }

    void recordThicknessAndFill()
    {
        const QVariantMap p = line(3, 4, 50, 60, 1, 0);
        const auto s = LineTool::create(&p);
        // A thickness of 0 is raised to 1 when the shape is created, and the record below carries
        // the raised value.
        QCOMPARE(s->getShapeProperty("lineThickness"), QVariant(1));
        QVERIFY(!s->getShapeProperty("fillColor").isValid());
        // Element 0 names the fields, joined by commas, and the values follow in the same order.
        // The comparison starts at element 2 because element 1 is the id, which this map does not
        // set.
        const QVariantList rec = s->allShapePropertiesArray();
        QCOMPARE(rec.value(0).toString(), QString("id,className,x,y,width,height,lineThickness,lineColor,lineAlpha,arrows"));
        QCOMPARE(rec.mid(2), QVariantList({"line", 3, 4, 50, 60, 1, 0xFF0000u, 50.0, 1}));
        QVERIFY(!s->allShapeProperties().contains("fillAlpha"));
    }

    void borderHasTwoHandlesAtTheEnds_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("down right") << 80 << 40;
        QTest::newRow("up left") << -80 << -40;
    }
    void borderHasTwoHandlesAtTheEnds()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        testing::Fixture f;
        testing::PointerDriver pointer(f.stage);
        f.board->createShape(QVariantMap{{"id", "l"}, {"className", "line"}, {"x", 200}, {"y", 100},
                                         {"width", w}, {"height", h}});
        f.board->setTool(Whiteboard::SELECT);
        f.board->selectShapeByID("l");
        ResizeBorder *b = f.board->shape("l")->border();
        QVERIFY(b);
        QCOMPARE(b->resizePoints(), 2);
        QVERIFY(!b->drawsBorder());
        // Dragging the end handle moves only the end point.
        f.takeLog();
        // Pointer positions are 10 to the right of and below the board's own coordinates. For the
        // 80 x 40 line the end handle is pressed at (290,150).
        pointer.press({10.0 + 200 + w, 10.0 + 100 + h});
        // The handle keeps this name when the size is negative: in the "up left" row it lies up
        // and left of the start, at pointer position (130,70).
        QCOMPARE(f.board->resizeType(), QString("bottom-right"));
        pointer.moveTo({10.0 + 200 + w + 5, 10.0 + 100 + h + 7});
        pointer.frames(1);
        pointer.release();
        ToolBase *s = f.board->shape("l");
        QCOMPARE(s->getShapeProperty("x"), QVariant(200));
        // The drag of (5,7) is added to the signed size: 80 becomes 85, and -80 becomes -75, which
        // makes that line shorter.
        QCOMPARE(s->getShapeProperty("width"), QVariant(w + 5));
        QCOMPARE(s->getShapeProperty("height"), QVariant(h + 7));
    }
};

QTEST_MAIN(TestLineShape)
#include "tst_LineShape.moc"
