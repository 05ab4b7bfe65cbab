// The pencil: capture by frames, the record's point lists, flips, placement,
// the export texts, and records too large or broken to draw as given.
#include "CanvasFixture.h"
#include "PointerDriver.h"
#include "shapes/PencilTool.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace markup;

namespace {
// Creates a pencil shape straight from a property map, without a board or stage.
std::shared_ptr<PencilTool> pencil(const QVariantMap &props)
{
    return PencilTool::create(&props);
}
// The two lists hold the coordinates relative to the origin (x, y). The alpha of 40 is a
// percentage and is exported as 0.4.
QVariantMap stroke(const QString &xs, const QString &ys, int x = 10, int y = 20)
{
    return {{"className", "pencil"}, {"x", x},           {"y", y},          {"lineThickness", 3},
            {"lineColor", 0x00FF00u}, {"lineAlpha", 40}, {"pointsX", xs}, {"pointsY", ys}};
}
} // namespace

class TestPencilShape : public QObject {
    Q_OBJECT
private slots:
    // Points are gained per frame, not per pointer move. The first frame records the press
    // position as (0,0), and each of the 59 later frames adds (10,5) although the pointer rests,
    // which makes 60.
    void heldSixtyFramesGainsSixtyPoints()
    {
        testing::Fixture f;
        testing::PointerDriver pointer(f.stage);
        f.board->setTool(Whiteboard::PENCIL);
        f.takeLog();
        pointer.press({60, 50});
        pointer.frames(1);
        pointer.moveTo({70, 55});
        pointer.frames(59); // held still from here on
        pointer.release();
        // The finished stroke is left selected, which is how the test learns the id the board gave
        // it.
        const QString id = f.board->selectedShapeID();
        auto *s = static_cast<PencilTool *>(f.board->shape(id));
        QCOMPARE(int(s->points().size()), 60);
        QCOMPARE(s->points().front(), QPointF(0, 0));
        QCOMPARE(s->points().back(), QPointF(10, 5));
        QCOMPARE(s->points()[1], QPointF(10, 5));
        QVERIFY(!s->shapeBorder()); // no border under the pencil
        // The whole stroke reports one property change, not one for each of its 60 points.
        QCOMPARE(f.takeLog(), QStringList({"shape_selected", "ShapePropsChanged:" + id}));
        // The tool's thickness 0 is drawn and recorded as 1.
        QCOMPARE(s->allShapePropertiesArray().value(5), QVariant(1));
        // The origin is the press position in board coordinates, which are 10 less than the
        // pointer's: (60 - 10, 50 - 10).
        QCOMPARE(QPointF(s->getShapeProperty("x").toDouble(), s->getShapeProperty("y").toDouble()), QPointF(50, 40));
    }

    void pointLists_data()
    {
        QTest::addColumn<QString>("xs");
        QTest::addColumn<QString>("ys");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("both empty: one point at the origin") << "" << "" << QList<QPointF>{{0, 0}};
        QTest::newRow("unequal lengths: none") << "1,2,3" << "1,2" << QList<QPointF>{};
        // Pairs are formed by position: -3.7 and 4 give (-3,4), 2.9 and -0.5 give (2,0), and "x"
        // counts as 0 beside 7.
        QTest::newRow("cut toward zero, no number is 0") << "-3.7,2.9,x" << "4,-0.5,7" << QList<QPointF>{{-3, 4}, {2, 0}, {0, 7}};
    }
    void pointLists()
    {
        QFETCH(QString, xs);
        QFETCH(QString, ys);
        QFETCH(QList<QPointF>, points);
        const auto s = pencil(stroke(xs, ys));
        QCOMPARE(QList<QPointF>(s->points().begin(), s->points().end()), points);
    }

    void recordAndPrecedence()
    {
        auto s = pencil({{"className", "pencil"}, {"id", "p1"}, {"x", 5.9}, {"y", -2.2},
                         {"points", QVariantList{QVariantMap{{"x", 0}, {"y", 0}}, QVariantMap{{"x", 12.75}, {"y", -3.7}}}}});
        // Fractions are cut toward zero in the record: 5.9 becomes 5, -2.2 becomes -2, 12.75
        // becomes 12 and -3.7 becomes -3. The properties that were not given show their defaults:
        // thickness 1, colour 0 and alpha 100.
        QCOMPARE(s->allShapePropertiesArray(),
                 QVariantList({"id,className,x,y,lineThickness,lineColor,lineAlpha,pointsX,pointsY", "p1", "pencil", 5,
                               -2, 1, 0u, 100.0, "0,12", "0,-3"}));
        QVERIFY(!s->getShapeProperty("width").isValid());
        QVERIFY(!s->getShapeProperty("height").isValid());
        // Both lists win over "points", which wins over "nextPoint".
        s->update({{"pointsX", "1,2"}, {"pointsY", "3,4"}, {"points", QVariantList{}}, {"nextPoint", QVariantMap{}}});
        QCOMPARE(int(s->points().size()), 2);
        // A "points" list replaces the stroke, so the two earlier points are gone, while the
        // "nextPoint" below goes on the end of what is there.
        s->update({{"points", QVariantList{QVariantMap{{"x", 1}, {"y", 1}}}}, {"nextPoint", QVariantMap{}}});
        QCOMPARE(int(s->points().size()), 1);
        s->update({{"nextPoint", QVariantMap{{"x", 4}, {"y", 5}}}});
        QCOMPARE(s->points().back(), QPointF(4, 5));
    }

    void placementKeepsPointsOnTheCanvas()
    {
        // The points reach 20 left of and 10 above the origin, so the shape itself must start at
        // (-10,10) or before. The stroke inside it is shifted back by as much, and the sum stays
        // (10,20).
        const auto s = pencil(stroke("0,-20,30", "0,-10,40"));
        // Every point lies at the origin plus the point, whatever the box.
        const QPointF strokeOrigin = QPointF(s->x() + s->stroke()->x(), s->y() + s->stroke()->y());
        QCOMPARE(strokeOrigin, QPointF(10, 20));
        QVERIFY(s->x() <= 10 - 20 && s->y() <= 20 - 10);
    }

    void flipsMirrorInsideTheStrokesBox_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::newRow("vertical") << "vertical";
        QTest::newRow("horizontal") << "horizontal";
    }
    void flipsMirrorInsideTheStrokesBox()
    {
        QFETCH(QString, direction);
        // The middle point is off centre in both directions (10 of 30, 25 of 40), so a mirror
        // along either axis changes the list.
        const auto s = pencil(stroke("0,10,30", "0,25,40"));
        const QRectF before = s->stroke()->stageBounds();
        // This has to be a copy, since the flip changes the shape's own points.
        const std::vector<QPointF> points = s->points();
        s->flipShape(direction);
        QVERIFY(s->points() != points);
        QVERIFY(s->shapeBorder()); // a flip shows the border
        // Stays in its own box: the stroke covers the same area as before.
        QCOMPARE(s->stroke()->stageBounds(), before);
        // A second flip in the same direction must restore the points exactly and leave the origin
        // where it was.
        s->flipShape(direction);
        QCOMPARE(s->points(), points);
        QCOMPARE(s->getShapeProperty("x"), QVariant(10));
        QCOMPARE(s->getShapeProperty("y"), QVariant(20));
        // An unknown direction changes nothing.
        s->flipShape("diagonal");
        QCOMPARE(s->points(), points);
    }

    void exportGoldens()
    {
        // The first point is not (0,0): the path starts at the origin plus it.
        const QVariantMap p = stroke("5,15,-5", "5,10,0");
        QCOMPARE(PencilTool::getSvgTagFromProps(p),
                 QString("<path d=\"M15 25 L25 30 L5 20\" fill=\"none\" "
                         "style=\"stroke:#00ff00;stroke-width:3;stroke-opacity:0.4\"/>"));
        QCOMPARE(PencilTool::getCanvasScriptFromProps(p, "g"),
                 QString("g.strokeStyle = \"rgba(0,255,0,0.4)\"; g.lineWidth = 3; g.beginPath(); g.moveTo(15,25); "
                         "g.lineTo(25,30); g.lineTo(5,20); g.stroke(); "));
        // A live shape exports its real-valued points; thickness as given.
        QVariantMap live{{"className", "pencil"}, {"lineThickness", 0},
                         {"points", QVariantList{QVariantMap{{"x", 0}, {"y", 0}}, QVariantMap{{"x", 1.5}, {"y", 2.25}}}}};
        // The coordinates 1.5 and 2.25 are not cut to integers here, and the thickness of 0 is
        // written as 0, though a created shape would report 1.
        QCOMPARE(PencilTool::getSvgTagFromProps(live),
                 QString("<path d=\"M0 0 L1.5 2.25\" fill=\"none\" style=\"stroke:#000000;stroke-width:0;stroke-opacity:1\"/>"));
        QCOMPARE(PencilTool::getSvgTagFromProps({{"className", "line"}}), QString());
        // Without any point data the path is still a single move to the origin. A missing
        // thickness counts as 1, unlike the explicit 0 above.
        QCOMPARE(PencilTool::getSvgTagFromProps({{"className", "pencil"}}),
                 QString("<path d=\"M0 0\" fill=\"none\" style=\"stroke:#000000;stroke-width:1;stroke-opacity:1\"/>"));
    }

    void hugeAndBrokenRecordsAreBounded()
    {
        QString xs, ys;
        // Each list becomes a million ones separated by commas, about two million characters.
        const int n = 1000000;
        xs.reserve(n * 2);
        for (int i = 0; i < n; ++i) {
            xs += i ? ",1" : "1";
        }
        ys = xs;
        QElapsedTimer t;
        t.start();
        const auto big = pencil(stroke(xs, ys));
        // Extra points are dropped and the shape is still created, with the first MAX_POINTS of
        // them.
        QCOMPARE(int(big->points().size()), PencilTool::MAX_POINTS);
        // Unequal lists are refused after counting alone.
        const auto uneven = pencil(stroke(xs, ys + ",2"));
        QVERIFY(uneven->points().empty());
        // The time covers both creations, so parsing that grows with the square of the length
        // would show up here.
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        // Drawing on past the limit adds nothing.
        big->update({{"nextPoint", QVariantMap{{"x", 9}, {"y", 9}}}});
        QCOMPARE(int(big->points().size()), PencilTool::MAX_POINTS);
        // The last point is still (1,1) from the lists: at the limit a new point is dropped and
        // does not replace the last one.
        QCOMPARE(big->points().back(), QPointF(1, 1));
    }
};

QTEST_MAIN(TestPencilShape)
#include "tst_PencilShape.moc"
