// The tools' outlines as path-element tables: the box tools, the line's
// arrow legs, the wedge's curves, dashed lines, the stroke and fill rule, and
// the freehand stroke's normalisation.
#include "BoardFixture.h"

#include "meetingboard/DisplayNode.h"
#include "meetingboard/DrawingUtil.h"
#include "meetingboard/ICustomPress.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/WhiteboardTool.h"

#include <QtTest>

using namespace meetingboard;

namespace {

using Props = QList<std::pair<QString, Value>>;

// The node's drawing after the named tool drew it from `props`.
Graphics drawn(BoardFixture &board, const QString &tool, const Props &props)
{
    // The bag and the node are new for each call, and only the tool comes from the board, so one
    // drawing leaves nothing behind for the next.
    PropertyBag bag;
    for (const auto &[name, v] : props)
        bag.setProperty(name, v);
    DisplayNode node;
    WhiteboardTool *t = board.toolManager()->getToolByName(tool);
    // The order matters: initShape may rewrite the bag, as the stamp test at the end shows, and
    // drawShape must see the values it leaves.
    t->initShape(&node, bag, false);
    t->drawShape(&node, bag);
    // Returned by value, because the node that holds the drawing ends with this function.
    return node.graphics();
}

// Counts the path elements of one kind, so count(path, "Q") gives the number of curves. The anchor
// and the trailing space tie the match to the element's letter.
int count(const QString &path, const QString &element)
{
    return int(path.split("; ").filter(QRegularExpression("^" + element + " ")).size());
}

// A wedge draws this square before its own outline. It fits only boxes of 100 by 100, and its
// trailing separator lets a row append the rest of the path.
const QString kHitArea = "M 0 0; L 0 100; L 100 100; L 100 0; L 0 0; ";

} // namespace

class BoardGeometry : public QObject {
    Q_OBJECT
private slots:
    void outlines_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<Props>("props");
        QTest::addColumn<QString>("path");
        // The outline is 1 wide and black, and -1 leaves out the fill. Rows append what their tool
        // needs besides, such as an angle or a number of points.
        const auto box = [](double w, double h) { return Props{{"width", w}, {"height", h}, {"lineSize", 1}, {"lineColor", 0}, {"fillColor", -1}}; };
        QTest::addRow("rectangle mirrored left") << "Rectangle" << box(-30, 20) << "M 0 0; L 0 20; L -30 20; L -30 0; L 0 0";
        // The width is cut, not rounded: 10.9 gives 10 where rounding would give 11.
        QTest::addRow("rectangle cuts 10.9 to 10") << "Rectangle" << box(10.9, 5) << "M 0 0; L 0 5; L 10 5; L 10 0; L 0 0";
        // Each curve covers 45 degrees. The first ends at x = 50 + 50 * cos 45 = 85.36 and y = 25
        // - 25 * sin 45 = 7.32, and its control point lies at y = 25 - 25 * tan 22.5 = 14.64.
        QTest::addRow("circle as eight curves")
            << "Circle" << box(100, 50)
            << "M 100 25; Q 100 14.64 85.36 7.32; Q 70.71 0 50 0; Q 29.29 0 14.64 7.32; Q 0 14.64 0 25; "
               "Q 0 35.36 14.64 42.68; Q 29.29 50 50 50; Q 70.71 50 85.36 42.68; Q 100 35.36 100 25";
        QTest::addRow("circle of zero height draws nothing") << "Circle" << box(100, 0) << "";
        QTest::addRow("right triangle") << "Triangle" << box(100, 80) + Props{{"type", 1}} << "M 0 0; L 0 80; L 100 80; L 0 0";
        QTest::addRow("isosceles triangle") << "Triangle" << box(100, 80) + Props{{"type", 0}} << "M 50 0; L 0 80; L 100 80; L 50 0";
        QTest::addRow("polygon of four is a diamond")
            << "Polygon" << box(100, 100) + Props{{"points", 4}} << "M 50 0; L 0 50; L 50 100; L 100 50; L 50 0";
        // The base keeps the full width, 99.65 + 0.35 = 100, and the top stays over its middle;
        // the whole figure just sits 0.35 to the left.
        QTest::addRow("polygon of three")
            << "Polygon" << box(100, 100) + Props{{"points", 3}} << "M 49.65 0; L -0.35 100; L 99.65 100; L 49.65 0";
        QTest::addRow("polygon of three, width 101: top at -0.5")
            << "Polygon" << box(101, 100) + Props{{"points", 3}} << "M 49.65 -0.5; L -0.85 100; L 100.15 100; L 49.65 -0.5";
        QTest::addRow("polygon of two points is held to three")
            << "Polygon" << box(100, 100) + Props{{"points", 2}} << "M 49.65 0; L -0.35 100; L 99.65 100; L 49.65 0";
        QTest::addRow("polygon of zero width draws nothing") << "Polygon" << box(0, 100) + Props{{"points", 5}} << "";
        // Since y grows downward, a positive angle sweeps up the screen. Two curves lead from
        // (100, 50) through (85.36, 14.64) to (50, 0), and a line closes the wedge at the centre.
        QTest::addRow("wedge of 90")
            << "Wedge" << box(100, 100) + Props{{"angle", 90}}
            << kHitArea + "M 50 50; L 100 50; Q 100 29.29 85.36 14.64; Q 70.71 0 50 0; L 50 50";
        QTest::addRow("wedge of -90 sweeps downward")
            << "Wedge" << box(100, 100) + Props{{"angle", -90}}
            << kHitArea + "M 50 50; L 100 50; Q 100 70.71 85.36 85.36; Q 70.71 100 50 100; L 50 50";
        // No arc is drawn for an angle of 0, yet the hit area and the radius are.
        QTest::addRow("wedge of 0 is the radius and back") << "Wedge" << box(100, 100) + Props{{"angle", 0}}
                                                           << kHitArea + "M 50 50; L 100 50; L 50 50";
        // A line takes its colour from "color", where the box tools use "lineColor" and
        // "fillColor".
        const Props line = {{"width", 100}, {"height", 0}, {"lineSize", 1}, {"color", 0}};
        // A leg is 10 long at 45 degrees to the line, which gives 10 * cos 45 = 7.07 both ways. At
        // the far end the legs reach back to 100 - 7.07 = 92.93.
        QTest::addRow("line with two heads")
            << "Line" << line + Props{{"type", 2}}
            << "M 0 0; L 100 0; M 0 0; L 7.07 7.07; M 0 0; L 7.07 -7.07; M 100 0; L 92.93 -7.07; M 100 0; L 92.93 7.07";
        QTest::addRow("line with a head at the start")
            << "Line" << line + Props{{"type", 1}} << "M 0 0; L 100 0; M 0 0; L 7.07 7.07; M 0 0; L 7.07 -7.07";
        QTest::addRow("line of type 3 is plain") << "Line" << line + Props{{"type", 3}} << "M 0 0; L 100 0";
        // The legs turn with the line: a quarter turn takes (7.07, 7.07) to (-7.07, 7.07) and
        // (7.07, -7.07) to (7.07, 7.07).
        QTest::addRow("line straight down, heads point back up")
            << "Line" << Props{{"width", 0}, {"height", 100}, {"lineSize", 1}, {"color", 0}, {"type", 1}}
            << "M 0 0; L 0 100; M 0 0; L -7.07 7.07; M 0 0; L 7.07 7.07";
    }
    void outlines()
    {
        QFETCH(QString, tool);
        QFETCH(Props, props);
        QFETCH(QString, path);
        BoardFixture board;
        // Only path elements appear in pathString, so the outline's style plays no part here;
        // strokeAndFillRule covers it.
        QCOMPARE(drawn(board, tool, props).pathString(), path);
    }

    // The sign is dropped before the division and a part segment counts as a whole one: 100 / 45 =
    // 2.2 gives 3 curves, and -135 gives 3 as well.
    void wedgeSegmentsAreCeilOfAngleOver45_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("curves");
        QTest::addRow("90") << 90 << 2;
        QTest::addRow("100") << 100 << 3;
        QTest::addRow("-135") << -135 << 3;
        QTest::addRow("360") << 360 << 8;
        // Without the limit of 360 degrees this angle would ask for 2223 curves.
        QTest::addRow("beyond a turn is held to one") << 100000 << 8;
    }
    void wedgeSegmentsAreCeilOfAngleOver45()
    {
        QFETCH(int, angle);
        QFETCH(int, curves);
        BoardFixture board;
        const Graphics g = drawn(board, "Wedge", {{"width", 100}, {"height", 100}, {"lineSize", 1}, {"lineColor", 0}, {"fillColor", -1}, {"angle", angle}});
        // The hit area before the wedge consists of lines, so counting "Q" finds the arc's
        // segments alone.
        QCOMPARE(count(g.pathString(), "Q"), curves);
    }

    // The expected lines hold the stroke's width, colour and opacity, then the fill's colour and
    // opacity; "end" closes a fill and is missing when none was begun.
    void strokeAndFillRule_data()
    {
        QTest::addColumn<Value>("lineColor");
        QTest::addColumn<Value>("fillColor");
        QTest::addColumn<QStringList>("styles");
        QTest::addRow("outline and fill") << Value(0xFF0000) << Value(0x00FF00) << QStringList({"stroke 3 #ff0000 1", "fill #00ff00 1", "end"});
        // An outline of -1 also ignores the line size of 3: the stroke is 1 wide with an opacity
        // of 0.
        QTest::addRow("no outline shows an invisible hairline") << Value(-1) << Value(0x0000FF)
                                                                << QStringList({"stroke 1 #000000 0", "fill #0000ff 1", "end"});
        // 0 is a real colour, black; only -1 means none.
        QTest::addRow("no fill begins none") << Value(0) << Value(-1) << QStringList({"stroke 3 #000000 1"});
        QTest::addRow("a colour as text") << Value("255") << Value(-1) << QStringList({"stroke 3 #0000ff 1"});
    }
    void strokeAndFillRule()
    {
        QFETCH(Value, lineColor);
        QFETCH(Value, fillColor);
        QFETCH(QStringList, styles);
        BoardFixture board;
        const Graphics g = drawn(board, "Rectangle", {{"width", 10}, {"height", 10}, {"lineSize", 3}, {"lineColor", lineColor}, {"fillColor", fillColor}});
        QStringList got;
        // A rectangle's path has only moves and lines, so once those are dropped the style entries
        // remain, in drawing order.
        for (const QString &l : g.toLines()) {
            if (!l.startsWith('M') && !l.startsWith('L'))
                got << l;
        }
        QCOMPARE(got, styles);
    }

    void dashedLines_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("path");
        // With dashes and gaps of 5, dashes start at 0, 10 and 20, and the third is cut at 23. The
        // gap still carries the pen on to 28, so a last move brings it back to the line's end.
        QTest::addRow("23 long: the last dash cut") << 23. << "M 0 0; L 5 0; M 10 0; L 15 0; M 20 0; L 23 0; M 28 0; M 23 0";
        QTest::addRow("8 long: ends in a gap") << 8. << "M 0 0; L 5 0; M 10 0; M 8 0";
        QTest::addRow("zero length draws nothing") << 0. << "M 0 0; M 0 0";
    }
    void dashedLines()
    {
        QFETCH(double, length);
        QFETCH(QString, path);
        Graphics g;
        DrawingUtil::drawDashLine(g, {0, 0}, {length, 0}, 5, 5);
        QCOMPARE(g.pathString(), path);
    }

    // A dash and gap of 0 would never get further along the line, so it is drawn in one piece
    // instead.
    void dashedLineOfNoPositiveStepIsPlain()
    {
        Graphics g;
        DrawingUtil::drawDashLine(g, {0, 0}, {10, 0}, 0, 0);
        QCOMPARE(g.pathString(), "M 0 0; L 10 0");
    }

    void freehandStrokeIsNormalised()
    {
        BoardFixture board;
        // An empty id marks a shape still being drawn, which the server has not named yet.
        auto shape = std::make_shared<ShapeRef>(QString());
        shape->_owner = &board;
        WhiteboardTool *tool = board.toolManager()->getToolByName("Freehand");
        shape->setShapeType(6, tool);
        auto *press = dynamic_cast<ICustomPress *>(tool);
        // A tool that handles its own press has to offer the interface and also set the flag.
        QVERIFY(press && tool->customPress);
        DisplayNode node;
        node.setPos(200, 100);
        shape->sprite = &node;
        PropertyBag &bag = shape->propertyBag();
        bag.setProperty("x", 200);
        bag.setProperty("y", 100);
        bag.setProperty("lineSize", 2);
        bag.setProperty("color", 0);
        QVERIFY(press->onMouseDown(shape.get()));
        for (QPointF at : {QPointF(195, 102), QPointF(195, 102), QPointF(210, 97), QPointF(220, 108)}) {
            board.pointer = at;
            press->onMouseMove(shape.get());
        }
        // The press at (200, 100) is the first point. Of the four moves, the repeated (195, 102)
        // counts once, which makes four points.
        QCOMPARE(bag.getProperty("points").size(), 4); // a pointer held still adds nothing
        QVERIFY(press->onMouseUp(shape.get()));
        // The origin moves to the smallest x and y the pointer reached, 195 and 97, which come
        // from different points of the stroke.
        QCOMPARE(bag.getProperty("x").toInt(), 195);
        QCOMPARE(bag.getProperty("y").toInt(), 97);
        QStringList points;
        for (const Value &p : bag.getProperty("points").items())
            points << QString("%1,%2").arg(p.get(u"x").toDouble()).arg(p.get(u"y").toDouble());
        // Points are kept relative to the new origin: the press becomes (200 - 195, 100 - 97) =
        // (5, 3), and (220, 108) becomes (25, 11).
        QCOMPARE(points, QStringList({"5,3", "0,5", "15,0", "25,11"}));
        // The node is a local declared after the shape and is destroyed first, so the shape must
        // let go of it here.
        shape->sprite = nullptr;
    }

    void freehandOfOnePointIsDropped()
    {
        BoardFixture board;
        auto shape = std::make_shared<ShapeRef>(QString());
        shape->_owner = &board;
        WhiteboardTool *tool = board.toolManager()->getToolByName("Freehand");
        shape->setShapeType(6, tool);
        auto *press = dynamic_cast<ICustomPress *>(tool);
        QVERIFY(press->onMouseDown(shape.get()));
        // A release that returns false tells the caller to keep no shape: a press without a move
        // leaves one point, which is no stroke.
        QVERIFY(!press->onMouseUp(shape.get()));
    }

    // A width of 1 is enough to count as no size. The height is then set to 10 too, even though 77
    // would have been usable.
    void stampOfNoSizeGetsTenByTen()
    {
        BoardFixture board;
        PropertyBag bag;
        bag.setProperty("width", 1);
        bag.setProperty("height", 77);
        DisplayNode node;
        board.toolManager()->getToolByName("Stamp")->initShape(&node, bag, false);
        QCOMPARE(bag.getProperty("width").toInt(), 10);
        QCOMPARE(bag.getProperty("height").toInt(), 10);
    }
};

QTEST_MAIN(BoardGeometry)
#include "tst_BoardGeometry.moc"
