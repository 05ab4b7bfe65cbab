// The export texts of the shapes drawn by a real browser engine: each
// canvas script runs on a 2D canvas and each SVG element is shown in an SVG
// document, and the pixels where the shape is (and just beside it) are read
// back. The engine also checks the number formatter against its own String().
#include "BrowserEngineTestMain.h"
#include "ExportText.h"
#include "Whiteboard.h"
#include "ecma/EcmaNumber.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QWebEnginePage>
#include <QtTest>
#include <cstring>

using namespace markup;

namespace {

// Makes the asynchronous runJavaScript call look synchronous: qWaitFor keeps the event loop
// turning until the callback has stored the answer. After 20 seconds without one it warns and
// returns an invalid QVariant, which the callers' comparisons then reject.
QVariant run(QWebEnginePage &page, const QString &js)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(js, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qWarning("script did not answer: %s", qPrintable(js.left(80)));
    return result;
}

// Serves two purposes: it turns pixel lists into text, so that 51 and 51.0 compare equal, and it
// quotes C++ strings for use in script source. A JSON document needs an array or object at the
// top, so callers wrap a single string in a list and strip the brackets with mid(1).chopped(1).
QString json(const QVariant &v)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
}

// Both alphas are 100 so that the fill covers the white ground completely and the pixels can be
// compared exactly. The type tells the two triangles apart.
QVariantMap record(const QString &cls, int x, int y, int w, int h, int type = 0)
{
    return {{"className", cls},         {"x", x},           {"y", y},
            {"width", w},               {"height", h},      {"lineThickness", 2},
            {"lineColor", 0xCC0000u},   {"lineAlpha", 100}, {"fillColor", 0x3366CCu},
            {"fillAlpha", 100},         {"type", type}};
}
} // namespace

class TestMarkupInBrowser : public QObject {
    Q_OBJECT
private:
    // One page serves all the tests, because loading it is slow and its script functions are
    // needed throughout. It lives from initTestCase to cleanupTestCase, so it is destroyed while
    // the application object still exists.
    std::unique_ptr<QWebEnginePage> m_page;

private slots:
    void initTestCase()
    {
        m_page = std::make_unique<QWebEnginePage>();
        // The spy must exist before setHtml starts the load, or it could miss the signal. If any
        // check in this method fails, QtTest skips the test methods.
        QSignalSpy loaded(m_page.get(), &QWebEnginePage::loadFinished);
        QFile file(TELL_SOURCE_DIR "/tests/markup/browser-check.html");
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_page->setHtml(QString::fromUtf8(file.readAll()), QUrl("http://127.0.0.1/markup-check"));
        QVERIFY(loaded.wait(30000));
        // loadFinished is also emitted for a failed load, with false, so its argument is checked
        // as well as its arrival.
        QCOMPARE(loaded.first().first().toBool(), true);
    }
    void cleanupTestCase() { m_page.reset(); }

    void exportsDrawWhereTheShapeIs_data()
    {
        QTest::addColumn<QVariantMap>("props");
        // In the first row a width of -30 from x 40 covers x 10 to 40, so (25,40) must be filled
        // and (45,40) must stay white.
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // Inside: the fill; outside: a point of the shape's box that the
        // figure leaves white.
        QTest::addRow("rect with a negative width") << record("rect", 40, 20, -30, 40) << QPoint(25, 40)
                                                    << QPoint(45, 40);
        // The height of -100 from y 130 gives a box from y 30 to 130 and a centre near (150,80).
        // The point (104,34) is in the box's corner, outside the curve.
        QTest::addRow("ellipse with a negative height") << record("circle", 100, 130, 101, -100)
                                                        << QPoint(150, 80) << QPoint(104, 34);
        // The apex is at the middle of the top edge, so the upper left corner of the box stays
        // white.
        QTest::addRow("isosceles triangle") << record("tri", 10, 20, 101, 100) << QPoint(60, 100)
                                            << QPoint(15, 25);
        // Type 1 has its right angle at the bottom left; (20,110) is close to it, and (100,30)
        // lies on the empty side of the slanted edge.
        QTest::addRow("right triangle") << record("tri", 10, 20, 101, 100, 1) << QPoint(20, 110)
                                        << QPoint(100, 30);
    }
    void exportsDrawWhereTheShapeIs()
    {
        QFETCH(QVariantMap, props);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        const QString points = QStringLiteral("[[%1,%2],[%3,%4]]").arg(inside.x()).arg(inside.y())
                                   .arg(outside.x()).arg(outside.y());
        // The fill 0x3366CC as red, green, blue and alpha bytes.
        const QVariantList fill{51, 102, 204, 255};
        const QVariantList white{255, 255, 255, 255};

        const QString script = Whiteboard::getShapeCanvasScriptFromProps(props);
        QVERIFY(!script.isEmpty());
        const QVariant drawn = run(*m_page, QStringLiteral("runScript(%1, %2)").arg(json(QVariantList{script}).mid(1).chopped(1), points));
        QCOMPARE(json(drawn), json(QVariantList{fill, white}));

        const QString svg = Whiteboard::getShapeSVGTagFromProps(props);
        // The answer of this call is ignored, since the SVG is shown asynchronously. The pixels
        // turn up later in window.svgResult, which is polled below.
        run(*m_page, QStringLiteral("showSvg(%1, %2)").arg(json(QVariantList{svg}).mid(1).chopped(1), points));
        QVariant shown;
        // Each poll is itself a script call with its own wait. Undefined or null means that the
        // picture is not ready yet.
        QVERIFY(QTest::qWaitFor([&] {
            shown = run(*m_page, QStringLiteral("window.svgResult"));
            return shown.isValid() && !shown.isNull();
        }, 20000));
        QCOMPARE(json(shown), json(QVariantList{fill, white}));
    }

    // These figures are checked by counting painted pixels in rectangles, not by exact colours,
    // since thin strokes and glyphs have blended edges.
    void otherKindsDrawWhereTheShapeIs_data()
    {
        QTest::addColumn<QVariantMap>("props");
        QTest::addColumn<QRect>("on");  // some of it is painted
        QTest::addColumn<QRect>("off"); // none of it is
        const QVariantMap stroke{{"lineThickness", 6}, {"lineColor", 0xCC0000u}, {"lineAlpha", 100},
                                 {"fillColor", 0x3366CCu}, {"fillAlpha", 100}};
        // Fills in the stroke and fill properties that a row leaves out; a key that the row sets
        // itself is kept. The map is taken by value, so the row's own map is not changed.
        auto with = [&stroke](QVariantMap p) {
            for (auto it = stroke.begin(); it != stroke.end(); ++it)
                if (!p.contains(it.key()))
                    p.insert(it.key(), it.value());
            return p;
        };
        // The shaft is 6 thick around y 40 and covers y 37 to 43. The first rectangle ends above
        // that, so paint in it can come only from the barb that ends near (27,33).
        QTest::addRow("line with two heads: a barb")
            << with({{"className", "line"}, {"x", 20}, {"y", 40}, {"width", 150}, {"height", 0}, {"arrows", 2}})
            << QRect(22, 31, 6, 6) << QRect(60, 55, 40, 20);
        // The stroke runs (30,30), (80,70), (130,30), and the first rectangle surrounds the middle
        // of its first leg, (55,50). The second lies between the legs and would be painted if the
        // open path were filled.
        QTest::addRow("pencil") << with({{"className", "pencil"}, {"x", 30}, {"y", 30}, {"pointsX", "0,50,100"},
                                         {"pointsY", "0,40,0"}})
                                << QRect(52, 45, 6, 6) << QRect(70, 25, 20, 10);
        // The centre is (70,70): the painted rectangle is to the upper right of it, the blank one
        // to the lower left.
        QTest::addRow("wedge of 90 degrees")
            << with({{"className", "wedge"}, {"x", 20}, {"y", 20}, {"width", 100}, {"height", 100}, {"angle", 90}})
            << QRect(85, 40, 10, 10) << QRect(30, 90, 20, 20);
        QTest::addRow("pentagon") << with({{"className", "poly"}, {"x", 20}, {"y", 20}, {"width", 100},
                                           {"height", 100}, {"points", 5}, {"scaleX", 1}, {"scaleY", 1}})
                                  << QRect(65, 65, 10, 10) << QRect(21, 21, 8, 8);
        // The blank rectangle starts at y 60, below the text box, which ends at y 50.
        QTest::addRow("text") << QVariantMap{{"className", "text"}, {"x", 10}, {"y", 10}, {"width", 200},
                                             {"height", 40}, {"fontFamily", "DejaVu Sans"}, {"fontSize", 20},
                                             {"fontColor", 0u}, {"text", "WWWW"}}
                              << QRect(10, 10, 120, 30) << QRect(10, 60, 120, 30);
        // The box covers x 20 to 170 and y 20 to 120. The first rectangle is in its lower left
        // part, the second starts at x 180, just past the right edge.
        QTest::addRow("exhibit stamp (script only)")
            << QVariantMap{{"className", "exhibitStamp"}, {"x", 20},        {"y", 20},       {"width", 150},
                           {"height", 100},               {"borderThickness", 4}, {"fontFamily", "DejaVu Sans"},
                           {"fontSize", 12},              {"fillColor", 0xAEDFEEu}, {"fillAlpha", 100},
                           {"borderAlpha", 100},          {"exhibitName", "Exhibit 1"}}
            << QRect(30, 100, 10, 10) << QRect(180, 20, 30, 30);
    }
    void otherKindsDrawWhereTheShapeIs()
    {
        QFETCH(QVariantMap, props);
        QFETCH(QRect, on);
        QFETCH(QRect, off);
        const QString rects = QStringLiteral("[[%1,%2,%3,%4],[%5,%6,%7,%8]]")
                                  .arg(on.x()).arg(on.y()).arg(on.width()).arg(on.height())
                                  .arg(off.x()).arg(off.y()).arg(off.width()).arg(off.height());
        const QString script = Whiteboard::getShapeCanvasScriptFromProps(props);
        QVERIFY(!script.isEmpty());
        const QVariantList drawn =
            run(*m_page, QStringLiteral("runScriptInk(%1, %2)").arg(json(QVariantList{script}).mid(1).chopped(1), rects)).toList();
        // If the script failed or timed out the list is empty, so the size is checked before the
        // two counts are read.
        QCOMPARE(drawn.size(), 2);
        QVERIFY2(drawn[0].toInt() > 0 && drawn[1].toInt() == 0, qPrintable(json(drawn)));
        const QString svg = Whiteboard::getShapeSVGTagFromProps(props);
        // This kind has no SVG form: an empty tag is the expected result, and there is nothing to
        // show in the browser.
        if (props["className"] == "exhibitStamp") {
            QCOMPARE(svg, QString());
            return;
        }
        run(*m_page, QStringLiteral("showSvgInk(%1, %2)").arg(json(QVariantList{svg}).mid(1).chopped(1), rects));
        QVariant shown;
        QVERIFY(QTest::qWaitFor([&] {
            shown = run(*m_page, QStringLiteral("window.svgResult"));
            return shown.isValid() && !shown.isNull();
        }, 20000));
        const QVariantList s = shown.toList();
        QVERIFY2(s.size() == 2 && s[0].toInt() > 0 && s[1].toInt() == 0, qPrintable(json(shown)));
    }

    void escapedTextsReadBackInTheEngine()
    {
        // Each text, escaped for a script string and for SVG, reads back as
        // itself: the script literal evaluates to it, and the SVG parser gives
        // it as the text content and as an attribute value.
        const QStringList texts{"plain", "say \"hi\" 'now'", "</script><script>alert(1)</script>",
                                "a\\b\nc\r\u2028d", "R&D <b>&amp;</b> >", "\u00e9t\u00e9 \u2014 \U0001F600"};
        for (const QString &text : texts) {
            // The escaped text gets its quotes here and is then quoted a second time as JSON. The
            // JSON layer only carries the source to the page; eval parses the inner literal, and
            // that is the step under test.
            const QString literal = "\"" + ExportText::scriptString(text) + "\"";
            QCOMPARE(run(*m_page, "eval(" + json(QVariantList{literal}).mid(1).chopped(1) + ")").toString(), text);
            // XML itself turns line ends into blanks in attributes; those texts
            // are checked in script only.
            if (text.contains('\n'))
                continue;
            const QString xml = ExportText::xmlText(text);
            const QString doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\" data-v=\"" + xml + "\">" + xml +
                                "</text></svg>";
            // DOMParser reports bad XML through an error document and does not throw, so a missing
            // element is turned into the text 'parse error'. That converts to a list of one string
            // and fails the comparison with two.
            const QString js = "(() => { const d = new DOMParser().parseFromString(" + json(QVariantList{doc}).mid(1).chopped(1) +
                               ", 'image/svg+xml'); const t = d.getElementById('t'); return t ? [t.textContent, "
                               "t.getAttribute('data-v')] : 'parse error'; })()";
            QCOMPARE(run(*m_page, js).toStringList(), QStringList({text, text}));
        }
    }

    void numbersMatchTheEnginesOwn()
    {
        // Random bit patterns cover every exponent; the rest are the kinds of
        // values the exports write (percent fractions, halves, products).
        QRandomGenerator rng(31);
        // The seed is fixed, so each run checks the same values and a failure can be repeated.
        QList<double> values;
        for (int i = 0; i < 1500; ++i) {
            const quint64 bits = rng.generate64();
            double d;
            // Copying the bytes reinterprets the 64 bits as a double without converting the value.
            // NaN and the infinities are possible results too.
            std::memcpy(&d, &bits, sizeof d);
            values << d;
        }
        for (int i = 0; i < 500; ++i) {
            // In order: hundredths from 0 to 1, halves from -500000 to 499999.5, products with a
            // long fraction, values below 1e-6 and values up to 1e22. The last two reach the
            // ranges where JavaScript changes to exponent notation, below 1e-6 and from 1e21 on.
            values << rng.bounded(101) / 100.0 << (rng.bounded(2000000) - 1000000) / 2.0
                   << rng.bounded(1000) / 2.0 * 0.5522848 << rng.generateDouble() * 1e-6
                   << rng.generateDouble() * 1e22;
        }
        QStringList hexes;
        // The values travel as 16 hex digits of their bit pattern, 1.0 as 3ff0000000000000.
        // Decimal text would already depend on a number formatter, which is what is being
        // compared.
        for (const double d : values) {
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            hexes << QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0'));
        }
        // All 4000 values (1500 + 500 * 5) go over in one call, as a round trip for each would be
        // slow. The size check keeps the indexing below in range.
        const QVariantList theirs = run(*m_page, "numbers(" + json(hexes) + ")").toList();
        QCOMPARE(theirs.size(), values.size());
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(ecma::numberToString(values[i]), theirs[i].toString());
    }
};

TELL_BROWSER_ENGINE_TEST_MAIN(TestMarkupInBrowser)

#include "tst_MarkupInBrowser.moc"
