// Submit over loopback: Dana's panel posts action=render to the file-storage
// peer with the whole marked-up exhibit as HTML, the meeting, the exhibit's
// id, the render name and the extension, and shows the service's success;
// the posted document, opened by a real browser engine at the peer's own
// address, draws to a PNG whose pixels show the page and the highlight.
#include "BrowserEngineTestMain.h"
#include "LiveRig.h"
#include "AppSharedDataMgr.h"
#include "ServerApplication.h"
#include "ServerSharedObject.h"
#include "events/ShapeEvent.h"
#include "exhibits/ExhibitStarter.h"

#include <QSignalSpy>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

namespace {
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}
// Pixels of `picture` near `colour`.
int count(const QImage &picture, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += near(picture.pixelColor(x, y), colour);
    return n;
}
} // namespace

class tst_SubmitInBrowser : public QObject {
    Q_OBJECT
private slots:
    void submitRendersTheMarkedUpExhibit();
};

void tst_SubmitInBrowser::submitRendersTheMarkedUpExhibit()
{
    LiveRig r;
    QVERIFY(r.start());
    FMSEndpoint &a = *r.a->endpoint;
    a.dsKey = QStringLiteral("key-7");
    r.peer.service.setDepositionKey(a.dsKey);
    ExhibitStarter start(&a, r.record, QStringLiteral("Lease"), a.userID(), QStringLiteral("https://") + a.domainName);
    QVERIFY(start.start());
    QVERIFY(r.waitFor([&] { return r.panelA.started == 1; }));
    QVERIFY(r.waitFor([&] { return r.panelA.pageColour().isValid() && near(r.panelA.pageColour(), kPageColours[0], 6); }));
    markup::Whiteboard *board = r.panelA.board();
    const QString made = *board->createShape(QVariantMap{{"id", "hl-2"}, {"className", "rect"}, {"x", 10}, {"y", 10}, {"width", 40},
                                                         {"height", 20}, {"lineThickness", 0}, {"fillColor", 0xFFFF00u}, {"fillAlpha", 40}});
    markup::ShapeEvent drawn(markup::ShapeEvent::SHAPE_PROPS_CHANGED, true, false, made);
    board->dispatchEvent(drawn);
    const QString objectName = markup::AppSharedDataMgr::getSafeSharedObjectName(ExhibitRecord::fileName(r.record));
    QVERIFY(r.waitFor([&] { return r.rig.app->sharedObject(objectName)->slot(made).isList(); }));

    r.peer.service.clearReceived();
    r.panelA.panel->submitExhibit();
    QVERIFY(r.waitFor([&] { return !r.panelA.panel->lastSubmitMessage().isEmpty(); }));
    QCOMPARE(r.panelA.panel->lastSubmitMessage(), QStringLiteral("The exhibit was submitted."));
    const auto renders = r.peer.service.renders();
    QCOMPARE(renders.size(), 1);
    QMap<QString, QString> fields;
    for (const auto &[k, v] : renders.first())
        fields.insert(k, v);
    QCOMPARE(fields.value("action"), QStringLiteral("render"));
    QCOMPARE(fields.value("mtgid"), QStringLiteral("42"));
    QCOMPARE(fields.value("xfid"), QString::number(qint64(r.record[u"XF_ID"].toDouble())));
    QCOMPARE(fields.value("filename"), QStringLiteral("Exhibit-Lease"));
    QCOMPARE(fields.value("ext"), QStringLiteral("pdf"));
    // The key is not among the recorded fields; the peer, holding this
    // deposition's key, refuses a render without it, so it was sent.
    const QString html = fields.value("source");
    QVERIFY2(html.contains(QStringLiteral("<html"), Qt::CaseInsensitive), "the markup's HTML export is empty");

    // The peer's rendering: the document at the peer's address (its page
    // images are the peer's own, so its canvases may be read back).
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QObject::connect(&page, &QWebEnginePage::certificateError, &page, [](const QWebEngineCertificateError &e) {
        auto error = e;
        if (error.url().host() == QLatin1String("127.0.0.1"))
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl(QStringLiteral("https://") + a.domainName + QStringLiteral("/nstorage/rendered.html")));
    QVERIFY(loaded.wait(30000));
    QImage picture;
    QVERIFY(QTest::qWaitFor([&] {
        QVariant answer;
        bool done = false;
        page.runJavaScript(QStringLiteral("(function(){ const c = document.querySelector('canvas');"
                                          " try { return c ? c.toDataURL('image/png') : ''; } catch (e) { return 'error: ' + e; } })()"),
                           [&](const QVariant &v) {
                               answer = v;
                               done = true;
                           });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return false;
        const QString url = answer.toString();
        if (!url.startsWith(QStringLiteral("data:image/png;base64,")))
            return false;
        picture = QImage::fromData(QByteArray::fromBase64(url.mid(22).toLatin1()), "PNG");
        return !picture.isNull() && count(picture, kPageColours[0]) > 500;
    }, 30000));
    // The page's colour, and the translucent yellow over it where the highlight is.
    const QColor over(int(kPageColours[0].red() * 0.6 + 255 * 0.4), int(kPageColours[0].green() * 0.6 + 255 * 0.4),
                      int(kPageColours[0].blue() * 0.6));
    QVERIFY2(count(picture, kPageColours[0]) > 2000, qPrintable(QString::number(count(picture, kPageColours[0]))));
    QVERIFY2(count(picture, over) > 300, qPrintable(QString::number(count(picture, over))));
}

TELL_BROWSER_ENGINE_TEST_MAIN(tst_SubmitInBrowser)
#include "tst_SubmitInBrowser.moc"
