// The rectangle, ellipse and triangle: records, conversions, flips and the
// export texts, byte for byte.
#include "Whiteboard.h"
#include "shapes/CircleTool.h"
#include "shapes/RectangleTool.h"
#include "shapes/TriangleTool.h"

#include <QElapsedTimer>
#include <QtTest>
#include <limits>

using namespace markup;

namespace {
// This is the SVG style that styled() must lead to: the colours as six hex digits and the fill
// alpha of 40 percent as 0.4. The leading space separates it from the attribute before it.
const QString kRedOnYellow = QStringLiteral(
    " style=\"stroke:#ff0000;stroke-width:2;stroke-opacity:1;fill:#ffff00;fill-opacity:0.4\"");
// The same look as canvas statements. Colours become decimal rgba values here, and the trailing
// space lets the drawing calls follow directly.
const QString kRedOnYellowScript = QStringLiteral(
    "ctx.fillStyle = \"rgba(255,255,0,0.4)\"; ctx.strokeStyle = \"rgba(255,0,0,1)\"; ctx.lineWidth = 2; ");

// Alphas are given in percent, as records hold them. Width and height may be negative, which means
// the shape extends left or up from its anchor.
QVariantMap styled(const QString &cls, int x, int y, int w, int h)
{
    return {{"className", cls}, {"x", x},      {"y", y},           {"width", w},          {"height", h},
            {"lineThickness", 2}, {"lineColor", 0xFF0000u}, {"lineAlpha", 100}, {"fillColor", 0xFFFF00u},
            {"fillAlpha", 40}};
}

// Picks the class by the record's class name. Any name other than "circle" or "tri" gives a
// rectangle, so a misspelt name in a data row does not fail here.
std::shared_ptr<ToolBase> make(const QVariantMap &props)
{
    const QString cls = props.value("className").toString();
    if (cls == "circle") return CircleTool::create(&props);
    if (cls == "tri") return TriangleTool::create(&props);
    return RectangleTool::create(&props);
}
} // namespace

class TestGeometricShapes : public QObject {
    Q_OBJECT
private slots:
    void exportGoldens_data()
    {
        QTest::addColumn<QVariantMap>("props");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("script");
        // The left edge is the anchor plus the negative width, 10 - 30 = -20, and the size is
        // written without its sign.
        QTest::addRow("rect anchored at (10,20) with width -30")
            << styled("rect", 10, 20, -30, 40)
            << "<rect x=\"-20\" y=\"20\" width=\"30\" height=\"40\"" + kRedOnYellow + "/>"
            << kRedOnYellowScript + "ctx.fillRect(-20,20,30,40); ctx.strokeRect(-20,20,30,40); ";
        // The SVG tag works with whole numbers: half of 101 is cut to 50, giving the centre 150.
        // The script keeps the half and uses 150.5. The height of -60 puts the top at -10 and the
        // centre at y 20 in both. The space in "201, 20" belongs to the expected text.
        QTest::addRow("ellipse at (100,50) 101 by -60")
            << styled("circle", 100, 50, 101, -60)
            << "<ellipse cx=\"150\" cy=\"20\" rx=\"50\" ry=\"30\"" + kRedOnYellow + "/>"
            << kRedOnYellowScript +
                   "ctx.beginPath(); ctx.moveTo(100,20); ctx.bezierCurveTo(100,36.568544,122.6096176,50,150.5,50); "
                   "ctx.bezierCurveTo(178.3903824,50,201,36.568544,201, 20); "
                   "ctx.bezierCurveTo(201,3.4314560000000007,178.3903824,-10,150.5,-10); "
                   "ctx.bezierCurveTo(122.6096176,-10,100,3.4314560000000007,100,20); ctx.fill(); ctx.stroke(); ";
        // The apex is above the middle of the base, 10 + 101 / 2 = 60.5, and the half pixel is
        // kept in both texts.
        QVariantMap iso = styled("tri", 10, 20, 101, 100);
        QTest::addRow("isosceles triangle")
            << iso << "<path d=\"M60.5 20 L10 120 L111 120 Z\"" + kRedOnYellow + "/>"
            << kRedOnYellowScript +
                   "ctx.beginPath(); ctx.moveTo(60.5,20); ctx.lineTo(10,120); ctx.lineTo(111,120); "
                   "ctx.closePath(); ctx.fill(); ctx.stroke(); ";
        // Type 1 moves the apex to the left edge, x 10, and leaves the base as it was.
        QVariantMap right = iso;
        right.insert("type", 1);
        QTest::addRow("right triangle")
            << right << "<path d=\"M10 20 L10 120 L111 120 Z\"" + kRedOnYellow + "/>"
            << kRedOnYellowScript +
                   "ctx.beginPath(); ctx.moveTo(10,20); ctx.lineTo(10,120); ctx.lineTo(111,120); "
                   "ctx.closePath(); ctx.fill(); ctx.stroke(); ";
        // A thickness of 0 is written out like any other, and the stroke call stays in the script.
        // A reader of the export must not take 0 for a missing value.
        QTest::addRow("tool defaults: a stroke width of 0")
            << QVariantMap{{"className", "rect"}, {"x", 1}, {"y", 2}, {"width", 3}, {"height", 4},
                           {"lineThickness", 0}, {"lineColor", 0}, {"lineAlpha", 100}, {"fillColor", 0},
                           {"fillAlpha", 100}}
            << "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" style=\"stroke:#000000;stroke-width:0;"
               "stroke-opacity:1;fill:#000000;fill-opacity:1\"/>"
            << "ctx.fillStyle = \"rgba(0,0,0,1)\"; ctx.strokeStyle = \"rgba(0,0,0,1)\"; ctx.lineWidth = 0; "
               "ctx.fillRect(1,2,3,4); ctx.strokeRect(1,2,3,4); ";
        // Each field holds a different kind of bad value. Position and size fall to 0, thickness
        // to 1 and the alphas to full opacity. The colour -1 becomes white, and a colour name is
        // not parsed but gives black.
        QTest::addRow("broken values take the fallbacks")
            << QVariantMap{{"className", "rect"}, {"x", std::nan("")}, {"y", "abc"}, {"width", 1e308},
                           {"height", -std::numeric_limits<double>::infinity()}, {"lineThickness", "thick"},
                           {"lineColor", -1}, {"lineAlpha", std::nan("")}, {"fillColor", "red"},
                           {"fillAlpha", QVariantList{}}}
            << "<rect x=\"0\" y=\"0\" width=\"0\" height=\"0\" style=\"stroke:#ffffff;stroke-width:1;"
               "stroke-opacity:1;fill:#000000;fill-opacity:1\"/>"
            << "ctx.fillStyle = \"rgba(0,0,0,1)\"; ctx.strokeStyle = \"rgba(255,255,255,1)\"; ctx.lineWidth = 1; "
               "ctx.fillRect(0,0,0,0); ctx.strokeRect(0,0,0,0); ";
    }
    void exportGoldens()
    {
        QFETCH(QVariantMap, props);
        QFETCH(QString, svg);
        QFETCH(QString, script);
        // The board picks the exporter from the record's class name, so these two calls test that
        // choice along with the texts.
        QCOMPARE(Whiteboard::getShapeSVGTagFromProps(props), svg);
        QCOMPARE(Whiteboard::getShapeCanvasScriptFromProps(props, "ctx"), script);
        // The shape built from the same record writes the same texts (a
        // shape cuts a thickness that is no number to 0 where the export
        // takes its fallback 1).
        if (QTest::currentDataTag() == QLatin1String("broken values take the fallbacks")) {
            QVERIFY(make(props)->svgTag().contains("stroke-width:0;"));
            return;
        }
        // Exports from a bare record and from a live shape run through different entry points.
        // Comparing both with one expected text keeps them from drifting apart.
        QCOMPARE(make(props)->svgTag(), svg);
        QCOMPARE(make(props)->canvasScript(), script);
    }

    void exportsRefuseOtherClassesAndOddContextNames()
    {
        const QVariantMap circle = styled("circle", 0, 0, 10, 10);
        // An exporter checks the class name itself and returns an empty text for a record of
        // another class. A record without any class name is refused in the same way.
        QCOMPARE(RectangleTool::getCanvasScriptFromProps(circle), QString());
        QCOMPARE(RectangleTool::getSvgTagFromProps(QVariantMap{{"x", 1}}), QString());
        QCOMPARE(Whiteboard::getShapeSVGTagFromProps(QVariantMap{{"className", "bridestamp"}}), QString());
        // The context name is put into the script as code, so only a plain identifier may pass.
        // Anything else is replaced by "ctx", and nothing of the given text remains.
        const QString script = Whiteboard::getShapeCanvasScriptFromProps(styled("rect", 0, 0, 1, 1),
                                                                          "x;alert(1)//");
        QVERIFY(script.startsWith("ctx.fillStyle"));
        QVERIFY(!script.contains("alert"));
        // A name of letters and digits is taken over unchanged, which lets a page use its own
        // context variable.
        QVERIFY(Whiteboard::getShapeCanvasScriptFromProps(styled("rect", 0, 0, 1, 1), "page2")
                    .startsWith("page2.fillStyle"));
    }

    void recordsAndProperties()
    {
        QVariantMap props = styled("tri", 12, -12, 5, 6);
        props.insert("id", "T");
        // Coordinates are cut towards zero and not rounded or floored: 12.9 becomes 12 and -12.9
        // becomes -12, as the record below shows.
        props.insert("x", 12.9);
        props.insert("y", -12.9);
        props.insert("type", 3);
        const auto tri = TriangleTool::create(&props);
        // The header comes first and the values follow in the order of its names. Whoever reads a
        // record relies on that order, so a new field may not be put in between. Both alphas come
        // back as doubles, the other numbers as whole ones.
        QCOMPARE(tri->allShapePropertiesArray(),
                 QVariantList({"id,className,x,y,width,height,lineThickness,lineColor,fillColor,lineAlpha,"
                               "fillAlpha,type",
                               "T", "tri", 12, -12, 5, 6, 2, 0xFF0000u, 0xFFFF00u, 100.0, 40.0, 3}));
        QCOMPARE(tri->getShapeProperty("x"), QVariant(12));
        // The id and the class name are part of the record but are not offered as single
        // properties. The map of all properties does carry the class name.
        QVERIFY(!tri->getShapeProperty("id").isValid());
        QVERIFY(!tri->getShapeProperty("className").isValid());
        QCOMPARE(tri->allShapeProperties().value("className"), QVariant("tri"));
        // The same record, built as a rectangle, drops the type. That field belongs to the
        // triangle, and the shared columns keep their places without it.
        const auto rect = RectangleTool::create(&props);
        QCOMPARE(rect->allShapePropertiesArray().first().toString(),
                 "id,className,x,y,width,height,lineThickness,lineColor,fillColor,lineAlpha,fillAlpha");
        QVERIFY(!rect->getShapeProperty("type").isValid());
    }

    // A shape keeps opacity as a fraction, so a percentage is divided by 100 and multiplied again
    // when read. In doubles this does not always return the same number: 7 becomes
    // 7.000000000000001. The value is passed on as computed, without rounding it back.
    void opacitiesComeBackAsComputed_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("back");
        QTest::addRow("40 is exact") << 40 << 40.0;
        QTest::addRow("7") << 7 << 7.000000000000001;
        QTest::addRow("14") << 14 << 14.000000000000002;
        QTest::addRow("28") << 28 << 28.000000000000004;
        QTest::addRow("29") << 29 << 28.999999999999996;
        QTest::addRow("55") << 55 << 55.00000000000001;
        QTest::addRow("56") << 56 << 56.00000000000001;
        QTest::addRow("57") << 57 << 56.99999999999999;
        QTest::addRow("58") << 58 << 57.99999999999999;
    }
    void opacitiesComeBackAsComputed()
    {
        QFETCH(int, percent);
        QFETCH(double, back);
        // Both alphas get the same percentage, so the single property, the map and the array can
        // all be held against one number.
        const QVariantMap props{{"className", "circle"}, {"lineAlpha", percent}, {"fillAlpha", percent}};
        const auto c = CircleTool::create(&props);
        QCOMPARE(c->getShapeProperty("lineAlpha").toDouble(), back);
        QCOMPARE(c->allShapeProperties().value("fillAlpha").toDouble(), back);
        QCOMPARE(c->allShapePropertiesArray().value(10).toDouble(), back);
    }

    void flipsMirrorInPlace_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addRow("rect") << "rect";
        QTest::addRow("circle") << "circle";
        QTest::addRow("tri") << "tri";
    }
    void flipsMirrorInPlace()
    {
        QFETCH(QString, cls);
        QVariantMap props = styled(cls, 30, 20, 50, 40);
        props.insert("id", "F");
        const auto s = make(props);
        const QVariantList record = s->allShapePropertiesArray();
        // This is the box as it lies on the board, while getShapeProperty gives the signed anchor
        // and size. A flip changes the second and must leave the first alone.
        const QRectF box(s->x(), s->y(), s->width(), s->height());
        // The anchor moves to the opposite edge and the height changes sign: y goes from 20 to 20
        // + 40 = 60, and the height from 40 to -40.
        s->flipShape("vertical");
        QCOMPARE(s->getShapeProperty("y"), QVariant(60));
        QCOMPARE(s->getShapeProperty("height"), QVariant(-40));
        QCOMPARE(QRectF(s->x(), s->y(), s->width(), s->height()), box);
        // A second flip computes 60 - 40 = 20 and turns the sign back, so the whole record must
        // equal the first one.
        s->flipShape("vertical");
        QCOMPARE(s->allShapePropertiesArray(), record);
        // The same happens along x: 30 + 50 = 80, with the width at -50.
        s->flipShape("horizontal");
        QCOMPARE(s->getShapeProperty("x"), QVariant(80));
        QCOMPARE(s->getShapeProperty("width"), QVariant(-50));
        // An unknown direction is ignored and the last flip stays in force.
        s->flipShape("sideways");
        QCOMPARE(s->getShapeProperty("x"), QVariant(80));
    }

    void updateAndConstructionFallbacks()
    {
        // A null record is allowed. The rectangle exists but has drawn nothing yet.
        const auto empty = RectangleTool::create(nullptr);
        QVERIFY(empty->figure()->graphics().isEmpty());
        const QVariantMap bare{{"className", "rect"}};
        // With only a class name the defaults apply: a line of 1 px at full opacity.
        const auto r = RectangleTool::create(&bare);
        QCOMPARE(r->getShapeProperty("lineThickness"), QVariant(1));
        QCOMPARE(r->getShapeProperty("lineAlpha").toDouble(), 100.0);
        // The id cannot be changed through an update, and an unknown key is passed over, while the
        // valid keys in the same call still take effect.
        r->update({{"width", 20}, {"height", 10}, {"id", "ignored"}, {"unknown", 1}});
        QVERIFY(r->id() != "ignored");
        QCOMPARE(r->getShapeProperty("width"), QVariant(20));
        // The laid-out size is the drawn figure, stroke included.
        QCOMPARE(r->width(), 21.0);
        QCOMPARE(r->height(), 11.0);
    }

    void badRecordsStayBounded()
    {
        // Numbers far outside the pixel range, texts and NaN in numeric fields:
        // the shape builds, draws and writes only finite numbers.
        QElapsedTimer timer;
        // The time limit catches a bad number that sends the drawing into a very long loop, which
        // would otherwise just look like a slow test.
        timer.start();
        // The list covers the ways a number can go wrong: not a number, far too large in both
        // directions, a text, a negative where a size or thickness is expected, and infinite.
        for (const QVariant &v : {QVariant(std::nan("")), QVariant(1e308), QVariant(-1e308), QVariant("abc"),
                                  QVariant(-5), QVariant(std::numeric_limits<double>::infinity())}) {
            for (const char *cls : {"rect", "circle", "tri"}) {
                QVariantMap props{{"className", cls}};
                // One bad value goes into every numeric field at once, so a field cannot be
                // rescued by a good neighbour. Six values and three classes give 18 records.
                for (const char *k : {"x", "y", "width", "height", "lineThickness", "lineColor", "fillColor",
                                      "lineAlpha", "fillAlpha", "type"})
                    props.insert(k, v);
                const auto s = make(props);
                // The texts of the live shape and those made from the bare record are joined, so
                // one check covers both ways of exporting.
                const QString text = s->svgTag() + s->canvasScript() + Whiteboard::getShapeSVGTagFromProps(props) +
                                     Whiteboard::getShapeCanvasScriptFromProps(props);
                QVERIFY2(!text.contains("NaN") && !text.contains("Infinity"), qPrintable(text));
                // A bad number may not silence the export: the shape is still written, with
                // fallback values in place.
                QVERIFY(!text.isEmpty());
            }
        }
        QVERIFY(timer.elapsed() < 5000);
    }
};

// Starts the slots above from a generated main function. The include has to stay last, as the
// meta-object code needs the full class definition before it.
QTEST_MAIN(TestGeometricShapes)
#include "tst_GeometricShapes.moc"
