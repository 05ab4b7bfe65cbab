// The deposition demo as `make demo` gives it, run by the app as it is built
// (in `make test` also the release build that `make run` makes): joined by
// its launch link against the demo's peers, with the demo's synthetic camera
// and microphone. The media module loads (a build whose program lacks a
// symbol the module takes shows no video at all), the witness's video is
// decoded into his tile (pixels checked), Camera and Mic show, Rec and Demo
// show for the demo user, and the reporter's transcript grows round after
// round with no row written twice. Between the rounds Olga shows a live
// exhibit: the panel covers the panes with the page picture from the file
// storage and the highlight the witness drew on it (pixels checked), and
// closes when she ends it.
#include "AppProcess.h"
#include "DemoExhibit.h"
#include "DepositionMeetingPeers.h"
#include "StandardRun.h"

#include <QImage>
#include <QMap>
#include <QSet>
#include <optional>

using apptest::AppRun;
using apptest::Home;

class TestDepositionDemo : public QObject {
    Q_OBJECT
private slots:
    void joinsWithVideoAndAGrowingTranscript();
    void aMissingModuleIsSaidOnTheScreen();
};

namespace {
// The transcript's finished rows as the driver reads them (the live row, last, left out).
QStringList finishedRows(AppRun &app)
{
    const QString answer = app.drive(QStringLiteral("rows st_Main"));
    if (!answer.startsWith(u"rows st_Main "))
        return {};
    QStringList rows = answer.mid(13).split(u'|');
    rows.removeLast();
    return rows;
}

// What a screenshot shows of the demo exhibit: the page's letterhead band,
// and the witness's translucent yellow highlight over the page below it.
struct ExhibitPixels {
    QRect band, mark;
    int bandPixels = 0, markPixels = 0;

    explicit ExhibitPixels(const QImage &shot)
    {
        const QColor b = demopeers::DemoExhibit::kBand;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                if (qAbs(c.red() - b.red()) < 12 && qAbs(c.green() - b.green()) < 12 && qAbs(c.blue() - b.blue()) < 12) {
                    ++bandPixels;
                    band |= QRect(x, y, 1, 1);
                } else if (c.red() > 230 && c.green() > 230 && c.blue() > 110 && c.blue() < 200) {
                    // Yellow at 40 % over white paper.
                    ++markPixels;
                    mark |= QRect(x, y, 1, 1);
                }
            }
    }
    // The band as wide as a page, the highlight a wide strip under it, within the page's width.
    bool shown() const
    {
        return bandPixels > 2000 && band.width() > 250 && markPixels > 1500 && mark.top() > band.bottom()
            && mark.left() >= band.left() && mark.right() <= band.right() && mark.width() > 2 * mark.height();
    }
    QString toString() const
    {
        return QStringLiteral("band %1 px (%2,%3 %4x%5), mark %6 px (%7,%8 %9x%10)")
            .arg(bandPixels).arg(band.x()).arg(band.y()).arg(band.width()).arg(band.height())
            .arg(markPixels).arg(mark.x()).arg(mark.y()).arg(mark.width()).arg(mark.height());
    }
};
} // namespace

namespace {
// The demo's peers and the app joined to them by the demo's link.
struct DemoRun {
    std::optional<testcert::TestCertificate> certificate;
    demopeers::DepositionMeetingPeers peers;
    Home home;
    AppRun app;

    bool start(const QMap<QString, QString> &environment = {})
    {
        auto made = testcert::TestCertificate::make();
        const QString fixtureDir = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = mediaserver::ScriptedMeeting::loadFixture(fixtureDir + QStringLiteral("/deposition-demo.json"));
        if (!made || !fixture)
            return false;
        certificate = *made;
        if (!peers.start(*certificate, *fixture, fixtureDir).ok() || !home.prepare(peers.hostMap(), certificate->authority.toPem()))
            return false;
        // What scripts/demo gives the app: a test-card camera and a tone for a microphone.
        home.env.insert("TELL_CAMERAS", "pattern:Demo camera:front");
        home.env.insert("TELL_MICROPHONE", "tone");
        for (auto it = environment.begin(); it != environment.end(); ++it)
            home.env.insert(it.key(), it.value());
        return app.start(home, {peers.link()}, true);
    }
    // "" when every command gave its answer, else the first that did not.
    QString steps(const QList<std::pair<QString, QString>> &commands)
    {
        for (const auto &[command, expected] : commands)
            if (const QString answer = app.drive(command, 60000); answer != expected)
                return QStringLiteral("%1 -> \"%2\"\n%3").arg(command, answer, QString::fromUtf8(app.tail()));
        return {};
    }
};
} // namespace

void TestDepositionDemo::joinsWithVideoAndAGrowingTranscript()
{
    DemoRun run;
    QVERIFY2(run.start(), run.app.tail().constData());
    AppRun &app = run.app;
    demopeers::DepositionMeetingPeers &peers = run.peers;
    const QString joined = run.steps({{"wait TranscriptHorizontal 60000", "shown TranscriptHorizontal"},
                                      {"wait btn_OpenCam 20000", "shown btn_OpenCam"},
                                      {"wait btn_OpenMic", "shown btn_OpenMic"},
                                      {"wait btn_Demo", "shown btn_Demo"},
                                      {"wait btn_OpenRecording 20000", "shown btn_OpenRecording"}});
    QVERIFY2(joined.isEmpty(), qPrintable(joined));
    QElapsedTimer sinceJoin;
    sinceJoin.start();
    QVERIFY2(!app.saw("module not loaded"), app.tail().constData());
    QVERIFY2(!app.saw("not available"), app.tail().constData());

    // The witness's decoded test card in his tile.
    QVERIFY(QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots")));
    const QString shot = QStringLiteral(TELL_BINARY_DIR "/screenshots/deposition-demo.png");
    QTRY_VERIFY2_WITH_TIMEOUT(app.drive("grab " + shot).startsWith(u"grabbed") && apptest::barColours(QImage(shot)) >= 4,
                              app.tail().constData(), 30000);

    // The transcript at 10 s and again two of the reporter's rounds later.
    QTest::qWait(int(qMax<qint64>(0, 10000 - sinceJoin.elapsed())));
    const QStringList early = finishedRows(app);
    QVERIFY2(early.size() >= 3, qPrintable(early.join(u'\n')));

    // Olga's exhibit, 15 s after the join: the page and the witness's mark.
    QCOMPARE(app.drive("wait g_exhibits 30000"), QStringLiteral("shown g_exhibits"));
    const QString exhibitShot = QStringLiteral(TELL_BINARY_DIR "/screenshots/deposition-demo-exhibit.png");
    QString seen;
    QTRY_VERIFY2_WITH_TIMEOUT(app.drive("grab " + exhibitShot).startsWith(u"grabbed")
                                  && [&] {
                                         const ExhibitPixels pixels{QImage(exhibitShot)};
                                         seen = pixels.toString();
                                         return pixels.shown();
                                     }(),
                              qPrintable(seen + u'\n' + QString::fromUtf8(app.tail())), 15000);
    // Fetched from the file peer over TLS, through the host map's https item.
    const QList<testpeer::FileStorageService::Received> asked = peers.files.received();
    QVERIFY(std::any_of(asked.begin(), asked.end(), [](const auto &r) { return r.tls && r.path.endsWith(u"/exhibitImage.php"); }));
    // She ends it 18 s after the mark; the panes come back.
    QTRY_VERIFY_WITH_TIMEOUT(!app.drive("names").contains(u" com.brevaxis.components.Exhibits"), 30000);

    QTest::qWait(int(qMax<qint64>(0, 40000 - sinceJoin.elapsed())));
    const QStringList late = finishedRows(app);
    QVERIFY2(late.size() > early.size(), qPrintable(late.join(u'\n')));
    QCOMPARE(QSet<QString>(late.begin(), late.end()).size(), late.size());
    // What came at 10 s is still there, in its place: finished lines are never withdrawn.
    QCOMPARE(late.mid(0, early.size() - 1), early.mid(0, early.size() - 1));
    // The server's history, which a rejoin reads, holds each line once.
    QSet<double> xtimes;
    for (const amf::Value &line : peers.scripted->transcript())
        xtimes.insert(line[u"xtime"].toDouble());
    QCOMPARE(xtimes.size(), peers.scripted->transcript().size());
    app.stop();
}

// Without the media module the deposition goes on, and the screen says why
// there is no video or sound, once.
void TestDepositionDemo::aMissingModuleIsSaidOnTheScreen()
{
    DemoRun run;
    QVERIFY2(run.start({{"TELL_MEDIA_MODULE", "/nonexistent/libtell_media_module.so"}}), run.app.tail().constData());
    const QString joined = run.steps({{"wait TranscriptHorizontal 60000", "shown TranscriptHorizontal"}, {"wait lbl_Message", "shown lbl_Message"}});
    QVERIFY2(joined.isEmpty(), qPrintable(joined));
    const QString text = run.app.drive("text lbl_Message");
    QVERIFY2(text.startsWith(u"text lbl_Message Video and sound are not available: ") && text.contains(u"/nonexistent/"), qPrintable(text));
    QTest::qWait(3000); // the witness's stream and the speaker have been asked for by now
    QCOMPARE(run.app.drive("names").count(u" lbl_Message"), 1);
    QVERIFY(run.app.saw("module not loaded"));
    run.app.stop();
}

QTEST_MAIN(TestDepositionDemo)
#include "tst_DepositionDemo.moc"
