// The marked-up exhibit document from a data object alone: the two modes as
// golden texts, the page layout rules (own sizes, overlay places, rotation,
// the page shown alone), which page images go in, and hostile values.
#include "ExhibitRig.h"
#include "ExportText.h"

#include <QRegularExpression>
#include <QtTest>

using namespace markup;
using namespace exhibitrig;

namespace {
const QString kServer = QStringLiteral("http://127.0.0.1:8080");

// The three-page 500 by 400 exhibit of the goldens.
void fillThreePages(Exhibit &e)
{
    e.page(1, imageUrl(kServer, 1), 500, 400,
           {rect("r-1", 40, 30, 120, 80), text("t-1", 200, 50, "say \"<& now\nnext line"), exhibitStamp("s-1", 300, 250)},
           0, {"gone-1"});
    e.page(2, imageUrl(kServer, 2), 500, 400, {text("t-2", 10, 10, "two"), pictureStamp("p-2", 50, 50)});
    e.page(3, imageUrl(kServer, 3), 500, 400, {text("t-3", 10, 10, "three")});
}

// Returns the vertical offsets of the text overlays in document order. The pattern stays inside
// one tag and needs class before style, so an overlay written any other way is missed and the
// comparison fails on the list's length.
QList<double> overlayTops(const QString &doc)
{
    QList<double> tops;
    static const QRegularExpression re(QStringLiteral("class=\"svgText\"[^>]*style=\"top: ([-0-9.e]+)px;\""));
    for (auto it = re.globalMatch(doc); it.hasNext();)
        tops << it.next().captured(1).toDouble();
    return tops;
}
} // namespace

// No fixture is kept: each test builds its own Exhibit. The arguments of getHTMLOutput are, in
// order, the shown page alone, a whole document rather than a part, and canvas rather than SVG
// mode. Called bare, it gives every page in canvas mode.
class TestMarkupExport : public QObject {
    Q_OBJECT
private slots:
    // Both rows ask for whole documents; the shorter forms have no golden and are checked by their
    // ends in partsOfADocument.
    void goldenDocuments_data()
    {
        QTest::addColumn<bool>("canvas");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("golden");
        QTest::addRow("canvas mode") << true << true << "three-pages-canvas.html";
        QTest::addRow("svg mode") << false << true << "three-pages-svg.html";
    }
    void goldenDocuments()
    {
        QFETCH(bool, canvas);
        QFETCH(bool, whole);
        QFETCH(QString, golden);
        Exhibit e(kServer);
        fillThreePages(e);
        const QString doc = e.mgr->getHTMLOutput(false, whole, canvas);
        // A mismatch stops the test here, so the checks below run only on a text equal to its
        // golden. They guard against a golden renewed from wrong output.
        QVERIFY2(matchesGolden(golden, doc), qPrintable("differs from the golden; see " + golden + ".actual"));
        // What the goldens hold, said once more in words.
        QVERIFY(!doc.contains("\"<&") && !doc.contains("now\nnext"));
        if (canvas) {
            QVERIFY(doc.contains("var maxPage = 3;\nvar pgWidth = 500;\nvar pgHeight = 400;"));
            // Pages are stacked without gaps: each overlay starts where the pages above it end, so
            // three pages of height 400 give 0, 400 and 800.
            QCOMPARE(overlayTops(doc), QList<double>({0, 400, 800}));
            QCOMPARE(doc.count("document.createElement(\"canvas\")"), 3);
        } else {
            QCOMPARE(doc.count("<svg xmlns"), 3);
            QVERIFY(!doc.contains("Exhibit 7")); // the exhibit stamp is canvas-only
        }
    }

    void partsOfADocument()
    {
        Exhibit e(kServer);
        fillThreePages(e);
        // With whole false, canvas mode gives head and body without an outer element, and SVG mode
        // gives the svg elements bare, one after the other.
        const QString canvas = e.mgr->getHTMLOutput(false, false, true);
        QVERIFY(canvas.startsWith("<head>"));
        QVERIFY(canvas.endsWith("</body>"));
        const QString svg = e.mgr->getHTMLOutput(false, false, false);
        QVERIFY(svg.startsWith("<svg ") && svg.endsWith("</svg>"));
        QCOMPARE(svg.count("<svg "), 3);
        // The picture stamp draws in neither mode, the exhibit stamp only in the script.
        QVERIFY(!canvas.contains("p-2") && !svg.contains("p-2"));
        QVERIFY(canvas.contains("Exhibit 7"));
    }

    // Each row gives the pages as fed in, then what the document must show. A top is the sum of
    // the heights above it, taken after rotation.
    void pagesOfTheirOwnSize_data()
    {
        QTest::addColumn<QList<QVariantList>>("pages"); // number, width, height, rotation, has image
        QTest::addColumn<QList<double>>("tops");
        QTest::addColumn<QStringList>("sizes"); // canvas width x height, in page order
        auto pg = [](double n, double w, double h, double r = 0, bool img = true) {
            return QVariantList{n, w, h, r, img};
        };
        // The third page starts at 400 + 700 = 1100, so every page counts with its own height and
        // not with that of the first.
        QTest::addRow("a taller second page")
            << QList<QVariantList>{pg(1, 500, 400), pg(2, 300, 700), pg(3, 500, 400)} << QList<double>{0, 400, 1100}
            << QStringList{"500x400", "300x700", "500x400"};
        // Turned by 90 degrees, the 500 by 400 page takes up 400 by 500, and the third page starts
        // at 400 + 500 = 900.
        QTest::addRow("a rotated middle page")
            << QList<QVariantList>{pg(1, 500, 400), pg(2, 500, 400, 90), pg(3, 500, 400)}
            << QList<double>{0, 400, 900} << QStringList{"500x400", "400x500", "500x400"};
        // Page 2 is recorded as 0 by 0. Were that taken as it stands, page 3 would start at 400
        // and cover it; with the borrowed height it starts at 800.
        QTest::addRow("a page without an image takes the shown page's size")
            << QList<QVariantList>{pg(1, 500, 400), pg(2, 0, 0, 0, false), pg(3, 500, 400)}
            << QList<double>{0, 400, 800} << QStringList{"500x400", "500x400", "500x400"};
        // Fed as 9, 1, 4 and laid out by number: page 4 starts at 400 and page 9 at 400 + 100 =
        // 500. Missing numbers take up no room.
        QTest::addRow("gaps in the numbers: pages 1, 4 and 9 in that order")
            << QList<QVariantList>{pg(9, 100, 50), pg(1, 500, 400), pg(4, 200, 100)}
            << QList<double>{0, 400, 500} << QStringList{"500x400", "200x100", "100x50"};
    }
    void pagesOfTheirOwnSize()
    {
        QFETCH(QList<QVariantList>, pages);
        QFETCH(QList<double>, tops);
        QFETCH(QStringList, sizes);
        Exhibit e(kServer);
        for (const QVariantList &p : pages) {
            const int n = p[0].toInt();
            // The shape id carries the page number, so no two pages share a shape.
            e.page(n, p[4].toBool() ? imageUrl(kServer, n) : QString(), p[1].toDouble(), p[2].toDouble(),
                   {text(QStringLiteral("t-%1").arg(n), 5, 5, "x")}, p[3].toDouble());
        }
        const QString doc = e.mgr->getHTMLOutput();
        QCOMPARE(overlayTops(doc), tops);
        QStringList got;
        // The back reference \1 ties the height line to the page of the width line, so sizes of
        // two different pages are not paired.
        static const QRegularExpression re(QStringLiteral("page(\\d+)\\.width = ([0-9.]+);\\npage\\1\\.height = ([0-9.]+);"));
        for (auto it = re.globalMatch(doc); it.hasNext();) {
            const auto m = it.next();
            got << m.captured(2) + "x" + m.captured(3);
        }
        QCOMPARE(got, sizes);
        // Only the row with gaps begins with page 9. In it the canvas ids must carry the pages'
        // own numbers, and stand in rising order.
        if (pages.size() == 3 && pages[0][0] == 9)
            QVERIFY(doc.indexOf("canvas1\"") < doc.indexOf("canvas4\"") && doc.indexOf("canvas4\"") < doc.indexOf("canvas9\""));
    }

    void rotatedPageImages()
    {
        Exhibit e(kServer);
        e.page(1, imageUrl(kServer, 1), 500, 400, {}, 90);
        const QString canvas = e.mgr->getHTMLOutput();
        // The turned page is 400 by 500, so its centre is (200, 250). The origin moves there, the
        // canvas turns, and the image is drawn from minus half its unturned size, (-250, -200). In
        // another order of calls the image would land off the page.
        QVERIFY(canvas.contains("ct1.translate(200, 250);\nct1.rotate(90 * toRadians);\n"
                                "ct1.drawImage(img1, -250, -200, 500, 400);"));
        // SVG reaches the same place without moving the origin. The unturned image is centred on
        // (200, 250), which puts its corner at 200 - 250 = -50 and 250 - 200 = 50, and is then
        // rotated about that point.
        const QString svg = e.mgr->getHTMLOutput(false, false, false);
        QVERIFY2(svg.contains("width=\"400\" height=\"500\"><image xlink:href=\"") &&
                     svg.contains("x=\"-50\" y=\"50\" width=\"500\" height=\"400\" transform=\"rotate(90 200 250)\"/>"),
                 qPrintable(svg));
    }

    void theShownPageAlone()
    {
        // The second argument picks the page being shown, here the last of the three.
        Exhibit e(kServer, 3);
        fillThreePages(e);
        const QString canvas = e.mgr->getHTMLOutput(true);
        QVERIFY(canvas.contains("var maxPage = 1;"));
        QCOMPARE(canvas.count("document.createElement(\"canvas\")"), 1);
        // Page 3 is page 1 of its document, so "page=1" finds it.
        QVERIFY(canvas.contains("if (showPg < 1 || showPg == 1)"));
        // Element ids count places in the exported document, so page 3 becomes canvas1. Its text
        // and its image address must still be those of page 3.
        QVERIFY(canvas.contains("id=\"canvas1svg\"") && canvas.contains(">three<"));
        QVERIFY(canvas.contains("page=3"));
        QCOMPARE(e.mgr->getHTMLOutput(true, false, false).count("<svg "), 1);

        // A page without a record draws nothing in either mode.
        Exhibit none(kServer, 5);
        // The exhibit shows page 5, but only pages 1 to 3 get records.
        fillThreePages(none);
        QCOMPARE(none.mgr->getHTMLOutput(true, false, false), QString());
        // Canvas mode still gives its frame: maxPage stays 1 and the width falls to 0, while no
        // canvas element is created.
        const QString empty = none.mgr->getHTMLOutput(true);
        QVERIFY(!empty.contains("createElement"));
        QVERIFY(empty.contains("var maxPage = 1;\nvar pgWidth = 0;"));
    }

    // Each row pairs an address as stored in the page record with the one the document may carry.
    // An address is exported only when scheme, host, port and path all fit the data server; two
    // shortened forms are completed first.
    void pageImageAddresses_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("exported"); // "" leaves the image out
        const QString path = "/nstorage/exhibitImage.php?xf=ab&page=1";
        QTest::addRow("the data server's own") << kServer + path << kServer + path;
        QTest::addRow("scheme-less takes the server's scheme") << "//127.0.0.1:8080" + path << kServer + path;
        QTest::addRow("host without slashes") << "127.0.0.1:8080" + path << kServer + path;
        QTest::addRow("another host") << "http://198.51.100.7:8080" + path << "";
        QTest::addRow("another port") << "http://127.0.0.1:8081" + path << "";
        QTest::addRow("another path") << kServer + "/elsewhere.php" << "";
        // The expected path does occur in this address, so a search for it anywhere in the text
        // would let the address through. The scheme has to decide.
        QTest::addRow("javascript") << "javascript:alert(1)//" + path << "";
        // Here the server's address stands only in the query of another host, which a search for
        // "http:" would take for the real beginning.
        QTest::addRow("http: somewhere inside only") << "evil.test/?u=http://127.0.0.1:8080" + path << "";
        // A raw quote could end the script string or the attribute that holds the address, so the
        // whole address is dropped, not repaired.
        QTest::addRow("raw quotes") << kServer + path + "&q=');alert(1);('\"" << "";
        // Decoding %27 and %22 on the way out would bring back the very quotes refused in the row
        // above.
        QTest::addRow("encoded quotes stay encoded") << kServer + path + "&q=%27%22" << kServer + path + "&q=%27%22";
    }
    void pageImageAddresses()
    {
        QFETCH(QString, stored);
        QFETCH(QString, exported);
        Exhibit e(kServer);
        e.page(1, stored, 500, 400, {rect("r-1", 1, 1, 5, 5)});
        const QString canvas = e.mgr->getHTMLOutput();
        const QString svg = e.mgr->getHTMLOutput(false, true, false);
        if (exported.isEmpty()) {
            // The name img1 must be gone altogether, since a draw call left behind would use a
            // variable that is never set.
            QVERIFY(!canvas.contains("img1"));
            QVERIFY(!svg.contains("<image"));
            // The page keeps its size and its markup.
            QVERIFY(canvas.contains("page1.width = 500;") && canvas.contains("ct1.lineCap"));
        } else {
            // The expected address is escaped for the place it lands in, a script string or an XML
            // attribute. The path holds an "&", so the stored text would not match in the SVG as
            // it is.
            QVERIFY2(canvas.contains("img1.src = '" + ExportText::scriptString(exported) + "';"), qPrintable(canvas));
            QVERIFY2(svg.contains("xlink:href=\"" + ExportText::xmlText(exported) + "\""), qPrintable(svg));
        }
    }

    void hostileValuesStayFinite()
    {
        Exhibit e(kServer);
        // Start from good records and spoil single values: not a number, infinite, or words where
        // a number belongs. The page width passed below is not a number either.
        QVariantMap r = rect("r-1", 0, 0, 10, 10);
        r["x"] = qQNaN();
        r["width"] = "wide";
        r["lineThickness"] = qInf();
        QVariantMap t = text("t-1", 0, 0, "</svg></script><script>hit()</script>");
        t["fontSize"] = "big";
        t["y"] = -qInf();
        e.page(1, imageUrl(kServer, 1), qQNaN(), 400, {r, t}, 0, {}, true);
        // Both modes take the same records, because each writes numbers and text in its own way.
        for (const bool canvas : {true, false}) {
            const QString doc = e.mgr->getHTMLOutput(false, true, canvas);
            QVERIFY(!doc.contains("NaN") && !doc.contains("Infinity"));
            QVERIFY(!doc.contains("<script>hit"));
            // Canvas mode has exactly one script element, its own, and SVG mode has none, so one
            // opened by the shape's text would raise the count.
            QCOMPARE(doc.count("<script"), canvas ? 1 : 0);
        }
    }
};

QTEST_MAIN(TestMarkupExport)

#include "tst_MarkupExport.moc"
