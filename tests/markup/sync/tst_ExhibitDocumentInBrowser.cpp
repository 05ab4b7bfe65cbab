// The marked-up exhibit document opened by a real browser engine
// (offscreen), served with its page images by the file-storage peer on
// loopback: the page images and every shape are read back as pixels where
// they belong, the "page=" query picks one page, hostile data runs no
// statement of its own, and nothing outside loopback is asked for.
#include "BrowserEngineTestMain.h"
#include "ExhibitRig.h"
#include "FileStorageServer.h"

#include <QBuffer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QtTest>

using namespace exhibitrig;

namespace {

// Solid colours that differ from page to page, so one sampled pixel tells whose image was drawn.
// Page n has the colour at index n - 1, both in the image handler and in the checks.
const QColor kPage[] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(200, 200, 0)};

// Every address the engine asks for; anything off loopback is refused.
class Recorder : public QWebEngineUrlRequestInterceptor {
public:
    // Shared by the whole run. An address is noted before the decision to block it, so a refused
    // request still shows up in cleanupTestCase() and fails the run there.
    QList<QUrl> urls;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl u = info.requestUrl();
        urls << u;
        if (u.scheme() != "data" && u.host() != "127.0.0.1")
            info.block(true);
    }
};

// Both sides of a comparison go through this text form, so an int written here and a number from
// the page compare equal, and a failed QCOMPARE prints readable lists. The value must be a list or
// a map: anything else, such as the invalid value of a script that did not answer, gives an empty
// string.
QString json(const QVariant &v) { return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact)); }

// In-page helpers: pixels of a canvas, and an SVG page drawn onto a canvas
// with its image inlined (an SVG drawn as a picture loads nothing itself).
const char kHelpers[] = R"JS(
window.__hits = 0;
window.__hit = function() { window.__hits++; };
window.px = function(id, pts) {
  const c = document.getElementById(id);
  if (!c) return null;
  const g = c.getContext('2d');
  return pts.map(p => Array.from(g.getImageData(p[0], p[1], 1, 1).data).slice(0, 3));
};
window.svgPx = async function(index, pts) {
  const svg = (typeof index == 'string' ? document.querySelector(index) : document.querySelectorAll('body > svg')[index]).cloneNode(true);
  for (const im of svg.querySelectorAll('image')) {
    const blob = await (await fetch(im.getAttribute('xlink:href') || im.getAttribute('href'))).blob();
    const url = await new Promise(r => { const f = new FileReader(); f.onload = () => r(f.result); f.readAsDataURL(blob); });
    im.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', url);
  }
  const w = +svg.getAttribute('width'), h = +svg.getAttribute('height');
  const img = new Image();
  await new Promise((ok, bad) => { img.onload = ok; img.onerror = bad;
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(new XMLSerializer().serializeToString(svg)); });
  const c = document.createElement('canvas'); c.width = w; c.height = h;
  const g = c.getContext('2d'); g.fillStyle = '#fff'; g.fillRect(0, 0, w, h); g.drawImage(img, 0, 0);
  return pts.map(p => Array.from(g.getImageData(p[0], p[1], 1, 1).data).slice(0, 3));
};
)JS";

// Both overloads give the three-number list that px() and svgPx() return for a point, without
// alpha.
QVariantList rgb(const QColor &c) { return {c.red(), c.green(), c.blue()}; }
// Takes 0xRRGGBB: 0xAEDFEE becomes {174, 223, 238}.
QVariantList rgb(uint32_t c) { return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)}; }

} // namespace

// One server, one profile and one page serve all the test functions. Each function builds an
// exhibit, hands its HTML to open(), and then questions the loaded page through run() or await().
// Loading replaces the previous document, so nothing in the page carries over; only the recorded
// addresses add up until cleanupTestCase().
class TestExhibitDocumentInBrowser : public QObject {
    Q_OBJECT
    testpeer::FileStorageServer m_files;
    // Served documents by path. The handler looks here at request time, so a single handler serves
    // whichever document open() stored last.
    QHash<QString, QString> m_docs;
    Recorder m_recorder;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;

    QString server() const { return m_files.baseUrl().toString(); }

    // Turns the engine's asynchronous answer into a return value by running the event loop until
    // the callback has come. After 20 seconds without an answer it logs the start of the script
    // and returns an invalid value, the same as for a script that yields undefined.
    QVariant run(const QString &js)
    {
        QVariant result;
        bool done = false;
        m_page->runJavaScript(js, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 20000))
            qWarning("script did not answer: %s", qPrintable(js.left(80)));
        return result;
    }
    // An async expression, awaited in the page.
    QVariant await(const QString &js)
    {
        // The answer to a script is its immediate value, not what a promise later resolves to, so
        // the result is parked in window.__r and polled for. The one-element list makes even a
        // null or undefined result a non-empty text, "[null]", which tells finished from pending.
        // Clearing __r first keeps an earlier result from being taken for this one, and the
        // closing 0 gives the script a plain value of its own. A rejected promise yields a text
        // starting with "error: ".
        run("window.__r = undefined; (async () => { try { window.__r = JSON.stringify([await (" + js +
            ")]); } catch (e) { window.__r = JSON.stringify(['error: ' + e]); } })(); 0");
        QVariant r;
        QTest::qWaitFor([&] {
            r = run("window.__r");
            return r.isValid() && !r.isNull();
        }, 20000);
        // Takes the value out of its one-element list; after a timeout the text is empty and the
        // result is an invalid value.
        return QJsonDocument::fromJson(r.toString().toUtf8()).toVariant().toList().value(0);
    }
    bool open(const QString &doc, const QString &query = {})
    {
        // Stored before the load, because the handler reads it when the request arrives.
        m_docs.insert("/doc.html", doc);
        // The spy must exist before load() starts, or a quick loadFinished could be missed.
        QSignalSpy loaded(m_page.get(), &QWebEnginePage::loadFinished);
        m_page->load(QUrl(server() + "/doc.html" + query));
        // True only if the load ended in time and reported success.
        return loaded.wait(30000) && loaded.first().first().toBool();
    }
    // Waits until the canvas's pixel at p is `want` (the page image loads late).
    bool waitPixel(const QString &canvas, QPoint p, const QVariantList &want)
    {
        // For a canvas that does not exist px() returns null, which turns into an empty list here
        // and never equals `want`, so the wait simply continues.
        const QString js = QStringLiteral("px('%1', [[%2,%3]])").arg(canvas).arg(p.x()).arg(p.y());
        return QTest::qWaitFor([&] { return run(js).toList().value(0).toList() == want; }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.listen());
        m_files.addHandler("/nstorage/exhibitImage.php", [](const QHttpServerRequest &r) {
            // A missing or non-numeric "page" becomes 0 and is answered with 404 below, which also
            // keeps the index into kPage within 0 to 2. Other query items are ignored, so an
            // address with extra data after the page number still gets its image.
            const int page = QUrlQuery(r.url()).queryItemValue("page").toInt();
            if (page < 1 || page > 3)
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse("image/png", solidPng(500, 400, kPage[page - 1]));
        });
        m_files.addHandler("/doc.html", [this](const QHttpServerRequest &) {
            return QHttpServerResponse("text/html; charset=utf-8", m_docs.value("/doc.html").toUtf8());
        });
        // A profile made without a storage name is off the record, so no cache or cookies on disk
        // carry over from one run to the next.
        m_profile = std::make_unique<QWebEngineProfile>();
        m_profile->setUrlRequestInterceptor(&m_recorder);
        m_page = std::make_unique<QWebEnginePage>(m_profile.get());
        QWebEngineScript helpers;
        helpers.setSourceCode(QString::fromLatin1(kHelpers));
        // Runs anew for every document and before its own scripts, so __hit() exists before any
        // markup could call it and the counter starts at 0 on each load.
        helpers.setInjectionPoint(QWebEngineScript::DocumentCreation);
        // The document's scripts and run() work in the main world too; in another world they would
        // not see these helpers.
        helpers.setWorldId(QWebEngineScript::MainWorld);
        m_page->scripts().insert(helpers);
    }
    void cleanupTestCase()
    {
        // A page must be gone before the profile it was created with.
        m_page.reset();
        m_profile.reset();
        for (const QUrl &u : std::as_const(m_recorder.urls))
            QVERIFY2(u.scheme() == "data" || u.host() == "127.0.0.1", qPrintable(u.toString()));
    }

    // Three pages stacked from the top, the last one turned by 90 degrees. The waits for the page
    // images come first, since the shape pixels mean nothing until the image below them is drawn.
    void canvasModeDrawsEveryPage()
    {
        Exhibit e(server());
        e.page(1, imageUrl(server(), 1), 500, 400,
               {rect("r-1", 40, 30, 120, 80), text("t-1", 200, 50, "say \"<& now\nnext"), exhibitStamp("s-1", 300, 250)});
        e.page(2, imageUrl(server(), 2), 500, 400, {text("t-2", 10, 10, "two")});
        e.page(3, imageUrl(server(), 3), 500, 400, {text("t-3", 10, 10, "three")}, 90);
        QVERIFY(open(e.mgr->getHTMLOutput()));
        QVERIFY(waitPixel("canvas1", {5, 5}, rgb(kPage[0])));
        QVERIFY(waitPixel("canvas2", {5, 395}, rgb(kPage[1])));
        // Row 495 exists only if the turned canvas is 500 high; outside a canvas getImageData
        // gives zeros, and the wait would run out.
        QVERIFY(waitPixel("canvas3", {5, 495}, rgb(kPage[2]))); // rotated: 400 wide, 500 high
        // The rectangle's fill and outline, the stamp's fill.
        QCOMPARE(json(run("px('canvas1', [[100,70],[40,60],[420,330],[470,380]])")),
                 json(QVariantList{rgb(0x0000FFu), rgb(0x00AA00u), rgb(0xAEDFEEu), rgb(kPage[0])}));
        // Each top is the sum of the heights above it: 0, 400, 400 + 400 = 800.
        QCOMPARE(json(run("[1,2,3].map(n => { const c = document.getElementById('canvas' + n); return [c.width, c.height, c.getBoundingClientRect().top]; })")),
                 json(QVariantList{QVariantList{500, 400, 0}, QVariantList{500, 400, 400}, QVariantList{400, 500, 800}}));
        // Each text box lies over its own page: the overlays' tops, and the
        // engine's own hit test finds the text where it was written.
        QCOMPARE(json(run("[1,2,3].map(n => document.getElementById('canvas' + n + 'svg').getBoundingClientRect().top)")),
                 json(QVariantList{0, 400, 800}));
        // Page 2 starts at 400 and its text box at y 10 within it, hence the lower bound of 410.
        QVERIFY(run("(() => { const r = document.querySelector('#canvas2svg text').getBoundingClientRect();"
                    " return r.top > 410 && r.bottom < 450 && r.left >= 10 && r.left < 20; })()").toBool());
        // svgPx() copies the overlay alone onto white. That matters because page 2 is pure green,
        // whose red channel of 0 would count as dark ink by itself.
        const QString ink = "svgPx('#canvas2svg', Array.from({length: 30}, (_, i) => [12 + i, 28])).then(p => p.some(c => c[0] < 100))";
        QVERIFY(await(ink).toBool());
        // The two lines are joined with nothing between them, so only the line break is lost; the
        // quote, "<" and "&" come back as plain characters.
        QCOMPARE(run("document.querySelector('#canvas1svg text').textContent").toString(), QString("say \"<& nownext"));
        QVERIFY(m_recorder.urls.contains(QUrl(imageUrl(server(), 3))));
    }

    void thePageQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("canvases");
        QTest::addColumn<QVariantList>("overlays"); // per page: its top, or "none"
        // With page 1 not drawn above it, page 2's overlay moves from 400px to 0px.
        QTest::addRow("page=2 alone, its text moved up") << "?page=2" << QStringList{"canvas2"}
                                                         << QVariantList{"none", "0px", "none"};
        QTest::addRow("page=9 is the last page") << "?page=9" << QStringList{"canvas3"}
                                                 << QVariantList{"none", "none", "0px"};
        QTest::addRow("page=0 draws all") << "?page=0" << QStringList{"canvas1", "canvas2", "canvas3"}
                                          << QVariantList{"0px", "400px", "800px"};
        // No canvas is made, yet the overlays keep the tops they have when all pages are drawn.
        QTest::addRow("not a number draws nothing")
            << "?page=x" << QStringList{} << QVariantList{"0px", "400px", "800px"};
    }
    void thePageQuery()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, canvases);
        QFETCH(QVariantList, overlays);
        Exhibit e(server());
        for (int n = 1; n <= 3; ++n)
            e.page(n, imageUrl(server(), n), 500, 400, {text(QStringLiteral("t-%1").arg(n), 10, 10, "p")});
        QVERIFY(open(e.mgr->getHTMLOutput(), query));
        QCOMPARE(run("Array.from(document.querySelectorAll('canvas')).map(c => c.id)").toStringList(), canvases);
        // Reads the inline style rather than the computed position, which is why the expected tops
        // are texts with "px".
        QCOMPARE(json(run("[1,2,3].map(n => { const s = document.getElementById('canvas' + n + 'svg').style;"
                          " return s.display == 'none' ? 'none' : s.top; })")),
                 json(overlays));
        // The last character of the id is the page number: "canvas2" gives 2 and so kPage[1].
        // Without a canvas there is nothing to sample.
        if (!canvases.isEmpty())
            QVERIFY(waitPixel(canvases[0], {5, 5}, rgb(kPage[canvases[0].right(1).toInt() - 1])));
    }

    void svgModeDrawsEveryPage()
    {
        Exhibit e(server());
        e.page(1, imageUrl(server(), 1), 500, 400,
               {rect("r-1", 40, 30, 120, 80), text("t-1", 200, 50, "WWW"), exhibitStamp("s-1", 300, 250)});
        e.page(2, imageUrl(server(), 2), 500, 400, {rect("r-2", 300, 200, 50, 50)}, 90);
        QVERIFY(open(e.mgr->getHTMLOutput(false, true, false)));
        QCOMPARE(run("document.querySelectorAll('body > svg').length").toInt(), 2);
        // The point (420,330) shows the stamp's fill in canvas mode but the plain page colour
        // here.
        const QVariantList one = await("svgPx(0, [[5,5],[100,70],[40,60],[420,330]])").toList();
        QCOMPARE(json(one), json(QVariantList{rgb(kPage[0]), rgb(0x0000FFu), rgb(0x00AA00u), rgb(kPage[0])}));
        // The text's ink: somewhere in its first line a pixel is dark.
        QVERIFY(await("svgPx(0, Array.from({length: 60}, (_, i) => [205 + i, 66])).then(p => p.some(c => c[0] < 100))").toBool());
        // The rotated page: 400 by 500, its image turned about the centre to cover it.
        QCOMPARE(run("[document.querySelectorAll('body > svg')[1].getAttribute('width'), document.querySelectorAll('body > svg')[1].getAttribute('height')]").toStringList(),
                 QStringList({"400", "500"}));
        // The first two points are opposite corners of the 400 by 500 page; an unturned image, 400
        // high, could not cover both. The third is the middle of the rectangle, 300 + 25 and 200 +
        // 25: shape coordinates count on the turned page and are not turned with the image.
        QCOMPARE(json(await("svgPx(1, [[3,3],[396,496],[325,225]])")),
                 json(QVariantList{rgb(kPage[1]), rgb(kPage[1]), rgb(0x0000FFu)}));
    }

    void hostileDataRunsNothing_data()
    {
        QTest::addColumn<bool>("canvas");
        QTest::addRow("canvas mode") << true;
        QTest::addRow("svg mode") << false;
    }
    void hostileDataRunsNothing()
    {
        QFETCH(bool, canvas);
        // Tries to close the surrounding SVG, script and quoted text in turn, and ends with an
        // element whose error handler would call __hit().
        const QString bad = "</svg></script><script>__hit()</script>\"';__hit();'\n<img src=x onerror=__hit()>";
        Exhibit e(server());
        QVariantMap t = text("t-1", 10, 10, bad);
        // The quote would end the attribute and start an onload of its own if it were written as
        // it is.
        t["fontFamily"] = "x\" onload=\"__hit()";
        t["fontSize"] = "12; __hit()";
        QVariantMap s = exhibitStamp("s-1", 100, 100);
        s["exhibitName"] = "\");__hit();(\"";
        s["fontFamily"] = "';__hit();'";
        // Not a number where one is expected; "fontSize" above and "x" below put text in number
        // fields for the same reason.
        s["width"] = qQNaN();
        QVariantMap r = rect("r-1", 0, 0, 10, 10);
        r["x"] = "1);__hit();(";
        r["lineColor"] = "red'";
        e.page(1, imageUrl(server(), 1) + "&q=%27);__hit();(%27", 500, 400, {r, t, s}, 0, {}, true);
        e.page(2, "javascript:__hit()", 500, 400, {text("t-2", 0, 0, bad)}, 0, {}, true);
        // An address without a scheme takes the document's. It stays on loopback, so the recorder
        // lets it pass, while the quote and the unusable sizes still reach the generator.
        e.page(3, "//127.0.0.1:1/nstorage/exhibitImage.php?page=1');__hit();('", qQNaN(), -5, {});
        const QString doc = e.mgr->getHTMLOutput(false, true, canvas);
        QVERIFY(open(doc));
        if (canvas) {
            // The document's own script ran: three canvases, page 1's image drawn.
            QCOMPARE(run("document.querySelectorAll('canvas').length").toInt(), 3);
            // Sampled away from the top left corner, where this test places its shapes.
            QVERIFY(waitPixel("canvas1", {400, 50}, rgb(kPage[0])));
        }
        // Error and load handlers run some time after parsing, so a stray one needs time to fire
        // before the counter is read.
        QTest::qWait(200);
        QCOMPARE(run("window.__hits").toInt(), 0);
        QCOMPARE(run("__hit(); window.__hits").toInt(), 1); // the counter does count
        // Parsed back: the one script of ours (none in SVG mode), the texts as they were.
        QCOMPARE(run("document.querySelectorAll('script').length").toInt(), canvas ? 1 : 0);
        QCOMPARE(run("document.querySelectorAll('img').length").toInt(), 0);
        QCOMPARE(run("document.querySelector('text').textContent").toString(), QString(bad).remove('\n'));
        // The whole value, quote included, is still inside the one attribute.
        QCOMPARE(run("document.querySelector('text').getAttribute('font-family')").toString(), t["fontFamily"].toString());
    }
};

TELL_BROWSER_ENGINE_TEST_MAIN(TestExhibitDocumentInBrowser)

#include "tst_ExhibitDocumentInBrowser.moc"
