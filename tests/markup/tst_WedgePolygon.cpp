// The wedge and the polygon: their computed points, clamps, stretch and
// placement, records and export texts.
#include "shapes/PolygonTool.h"
#include "shapes/WedgeTool.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace markup;

namespace {
// Builds the record that the create and export calls take. The extra key comes last in the list,
// and QVariantMap keeps the later of two equal keys, so passing "x" as the extra overrides the x
// given before it.
QVariantMap box(const QString &cls, int x, int y, int w, int h, const char *extra, QVariant value, int thickness = 2)
{
    return {{"className", cls}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"lineThickness", thickness},
            {"lineColor", 0x0000FFu}, {"fillColor", 0xFFFF00u}, {QLatin1String(extra), value}};
}
// Compares the coordinates but not the command letter; a caller that needs the letter checks op
// itself. The tolerance fits expected values written with three or four decimals.
bool near(const PathCommand &c, double x, double y)
{
    return std::abs(c.x - x) < 1e-3 && std::abs(c.y - y) < 1e-3;
}
} // namespace

class TestWedgePolygon : public QObject {
    Q_OBJECT
private slots:
    void wedgePoints_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QPointF>("secondArc"); // the first point after the far edge's middle
        QTest::addColumn<QPointF>("last");
        // The second arc point lies one degree along the arc from the right-hand middle: x = 50 +
        // 50 * cos 1° = 99.9924 and y = 50 - 50 * sin 1° = 49.1274. A negative size only flips the
        // sign on its own axis.
        QTest::newRow("100 x 100") << 100 << 100 << QPointF(99.9924, 49.1274) << QPointF(50, 0);
        QTest::newRow("height -100: runs down") << 100 << -100 << QPointF(99.9924, -49.1274) << QPointF(50, 0);
        QTest::newRow("width -100: mirrored") << -100 << 100 << QPointF(-99.9924, 49.1274) << QPointF(-50, 0);
    }
    void wedgePoints()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QPointF, secondArc);
        QFETCH(QPointF, last);
        const PathCommands p = WedgeTool::getWedgePoints(90, 0, 0, w, h);
        // One command for the centre and 91 for the arc, since both 0 and 90 degrees get a point.
        QCOMPARE(int(p.size()), 92);
        QVERIFY(p[0].op == 'M' && near(p[0], w / 2.0, h / 2.0));
        QVERIFY(near(p[1], w, h / 2.0));
        QVERIFY2(near(p[2], secondArc.x(), secondArc.y()), qPrintable(QString("%1 %2").arg(p[2].x).arg(p[2].y)));
        QVERIFY(near(p.back(), last.x(), last.y()));
    }

    void wedgeExport()
    {
        const QVariantMap props = box("wedge", 0, 0, 100, 100, "angle", 90);
        const QString svg = WedgeTool::getSvgTagFromProps(props);
        QVERIFY(svg.startsWith("<path d=\" M50 50 L100 50 L"));
        QVERIFY(svg.endsWith(" L50 0 Z\" style=\"stroke:#0000ff;stroke-width:2;stroke-opacity:1;fill:#ffff00;fill-opacity:1\"/>"));
        QCOMPARE(svg.count(" L"), 91);
        const QString script = WedgeTool::getCanvasScriptFromProps(props);
        QVERIFY(script.contains("ctx.beginPath(); ctx.moveTo(50,50); ctx.lineTo(100,50); ctx.lineTo("));
        QVERIFY(script.endsWith("ctx.lineTo(50,0); ctx.closePath(); ctx.fill(); ctx.stroke(); "));
        // A stored angle out of range exports what the screen shows.
        QCOMPARE(WedgeTool::getSvgTagFromProps(box("wedge", 0, 0, 10, 10, "angle", 1e9)).count(" L"), 361);
        // The low end is held at 1 degree, which leaves the points at 0 and 1 and so two lines,
        // just as 360 degrees give 361.
        QCOMPARE(WedgeTool::getSvgTagFromProps(box("wedge", 0, 0, 10, 10, "angle", -1e9)).count(" L"), 2);
    }

    void clamps_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("given");
        QTest::addColumn<int>("held");
        QTest::newRow("angle 0") << "wedge" << "angle" << 0.0 << 1;
        QTest::newRow("angle 500") << "wedge" << "angle" << 500.0 << 360;
        QTest::newRow("angle 1e9") << "wedge" << "angle" << 1e9 << 360;
        QTest::newRow("angle -1e9") << "wedge" << "angle" << -1e9 << 1;
        QTest::newRow("angle 45.9") << "wedge" << "angle" << 45.9 << 45;
        QTest::newRow("points 3") << "poly" << "points" << 3.0 << 5;
        QTest::newRow("points 20") << "poly" << "points" << 20.0 << 14;
        QTest::newRow("points 1e9") << "poly" << "points" << 1e9 << 14;
        QTest::newRow("points 7") << "poly" << "points" << 7.0 << 7;
    }
    void clamps()
    {
        QFETCH(QString, cls);
        QFETCH(QString, key);
        QFETCH(double, given);
        QFETCH(int, held);
        // The extra slot merely repeats x, so the record names neither an angle nor a number of
        // points and the limit is tested through update() alone.
        QVariantMap props = box(cls, 0, 0, 80, 60, "x", 0);
        std::shared_ptr<GeometricShape> s;
        if (cls == "wedge")
            s = WedgeTool::create(&props);
        else
            s = PolygonTool::create(&props);
        QElapsedTimer t;
        // The clock covers the update and both reads, so a value of 1e9 has to be held before any
        // points are built from it.
        t.start();
        s->update({{key, given}});
        QCOMPARE(s->getShapeProperty(key), QVariant(held));
        // Entry 0 of the array is the list of names and the values follow in that order, which
        // puts angle or points, the twelfth name, at index 12.
        QCOMPARE(s->allShapePropertiesArray().value(12), QVariant(held));
        QVERIFY(t.elapsed() < 1000);
    }

    void pentagonCorners()
    {
        const PathCommands p = PolygonTool::getPolyPoints(5, 0, 0, 100, 100);
        // The corners start at the top and go round by the left. The second is 72 degrees on: x =
        // 50 - 50 * sin 72° = 2.447 and y = 50 - 50 * cos 72° = 34.549.
        const QList<QPointF> expected{{50, 0}, {2.447, 34.549}, {20.611, 90.451}, {79.389, 90.451}, {97.553, 34.549}};
        QCOMPARE(int(p.size()), 5);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(near(p[i], expected[i].x(), expected[i].y()), qPrintable(QString::number(i)));
        const PathCommands up = PolygonTool::getPolyPoints(5, 0, 0, 100, -100);
        QVERIFY(near(up[0], 50, 0));
        for (int i = 1; i < 5; ++i)
            QVERIFY(up[i].y < 0);
    }

    void sizesStretchAndPlacement()
    {
        // The wedge's size is its box whatever the stroke; the polygon's is
        // its stretched figure, stroke included, which fills the box.
        QVariantMap wp = box("wedge", 10, 10, 80, 60, "angle", 90, 9);
        QCOMPARE(WedgeTool::create(&wp)->width(), 80.0);
        QCOMPARE(WedgeTool::create(&wp)->height(), 60.0);
        for (int w : {120, -120}) {
            QVariantMap pp = box("poly", 200, 100, w, -90, "points", 6, 4);
            pp.insert("scaleX", 7); // a received stretch is ignored
            const auto poly = PolygonTool::create(&pp);
            QVERIFY2(std::abs(poly->width() - 120) < 1e-6, qPrintable(QString::number(poly->width())));
            QVERIFY(std::abs(poly->height() - 90) < 1e-6);
            // A regular hexagon with a corner at the top is cos 30°, about 0.866, times as wide as
            // it is tall, so filling the width of the box takes a factor above 1.
            QVERIFY(poly->shapeScaleX() != 7 && poly->shapeScaleX() > 1); // a hexagon is narrower than tall
            // Position plus the figure's offset is the anchor on both axes.
            QCOMPARE(poly->x() + poly->figure()->x(), 200.0);
            QCOMPARE(poly->y() + poly->figure()->y(), 100.0);
            const QVariantList rec = poly->allShapePropertiesArray();
            QCOMPARE(rec[0].toString(), QString("id,className,x,y,width,height,lineThickness,lineColor,fillColor,"
                                                "lineAlpha,fillAlpha,points,scaleX,scaleY"));
            // Index 13 is scaleX, one past points. The computed factor is part of the record
            // although it cannot be read as a property.
            QCOMPARE(rec[13].toDouble(), poly->shapeScaleX());
            QVERIFY(!poly->getShapeProperty("scaleX").isValid());
        }
        // A flat polygon draws without a harmful stretch.
        QVariantMap flat = box("poly", 0, 0, 100, 0, "points", 5, 0);
        // Height 0 with stroke 0 leaves the figure no vertical extent, so a plain division of box
        // by figure would give infinity or NaN.
        const auto f = PolygonTool::create(&flat);
        QVERIFY(std::isfinite(f->shapeScaleX()) && std::isfinite(f->shapeScaleY()));
    }

    void polygonExport()
    {
        const QVariantMap props = box("poly", 0, 0, 100, 100, "points", 5);
        const QString svg = PolygonTool::getSvgTagFromProps(props);
        // The text is compared digit for digit, down to 90.45084971874736 beside
        // 90.45084971874738, so even reordering the arithmetic of the point formula can fail this
        // test.
        QCOMPARE(svg, QString("<path d=\" M50 0 L2.447174185242325 34.54915028125262 "
                              "L20.61073738537634 90.45084971874736 L79.38926261462365 90.45084971874738 "
                              "L97.55282581475768 34.54915028125264 Z\" style=\"stroke:#0000ff;stroke-width:2;"
                              "stroke-opacity:1;fill:#ffff00;fill-opacity:1\" transform=\"scale(1 1)\"/>"));
        QVariantMap stretched = props;
        // Unlike create(), the static exports take the stretch from the record.
        stretched.insert("scaleX", 0.5);
        stretched.insert("scaleY", 2);
        const QString script = PolygonTool::getCanvasScriptFromProps(stretched, "k");
        // The coordinates stay unstretched and the context does the scaling. It is saved before
        // and restored after the stroke, so the outline is stretched too and later drawing is not.
        QVERIFY(script.contains("k.beginPath(); k.save(); k.scale(0.5,2); k.moveTo(50,0); k.lineTo("));
        QVERIFY(script.endsWith("k.closePath(); k.fill(); k.stroke(); k.restore(); "));
        QCOMPARE(PolygonTool::getSvgTagFromProps({{"className", "wedge"}}), QString());
    }
};

QTEST_MAIN(TestWedgePolygon)
#include "tst_WedgePolygon.moc"
