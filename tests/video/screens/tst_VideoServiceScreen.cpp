// A "youtube" web video in the scripted standard meeting: the screen's
// wrapper loads the player page from the video service's host (a setting,
// here a fake page on the file peer over https with the test authority) in
// the browser engine, starts the video by its id and hears the page's state
// changes in order; the page gets its commands as data only.
#include "../../session/meeting/StandardMeeting.h"
#include "FileStorageServer.h"
#include "TestCertificate.h"
#include "ui/WebView.h"
#include "video/player/VideoServiceHosts.h"
#include "video/player/YouTubePlayerAndroid.h"
#include "video/screens/WVP.h"

#include <QApplication>
#include <QFile>

class tst_VideoServiceScreen : public QObject {
    Q_OBJECT

    bool run(StandardMeeting &m, const std::function<bool()> &done, int maxMs)
    {
        for (int t = 0; t <= maxMs; t += 10) {
            if (done())
                return true;
            QTest::qWait(2);
            m.clock.advance(10);
        }
        return done();
    }

private slots:
    void untrustedPageIsRefused()
    {
        // A page whose certificate no trusted authority signed never runs.
        StandardMeeting m;
        auto cert = testcert::TestCertificate::make();
        QVERIFY(cert);
        testpeer::FileStorageServer page;
        page.addFile(QStringLiteral("/apiplayer"), "<script>document.title='ran'</script>", "text/html");
        page.useTls(cert->server, cert->serverKey);
        QVERIFY(page.listen());
        ui::WebView::setExtraCaCertificates({});
        const VideoServiceHosts saved = VideoServiceHosts::current();
        VideoServiceHosts::current().webHost = QStringLiteral("127.0.0.1:%1").arg(page.port());
        m.meeting->updateMeetingState({{QStringLiteral("VideoPlayer"), QStringLiteral("Play FLV")},
                                       {QStringLiteral("VidSource"), QStringLiteral("dQw4w9WgXcQ")},
                                       {QStringLiteral("VidType"), QStringLiteral("youtube")}},
                                      QStringLiteral("u-1"));
        QVERIFY(run(m, [&] { return m.active() && m.active()->className() == QLatin1String("WVP"); }, 3000));
        auto *w = qobject_cast<WVP *>(m.active());
        QVERIFY(run(m, [&] { return !w->message().isEmpty(); }, 60000));
        QVERIFY2(w->message().startsWith(QLatin1String("The video service's player could not be loaded")), qPrintable(w->message()));
        QVERIFY(!w->youTubePlayer()->isReady());
        QVERIFY(page.requests().isEmpty()); // refused at the handshake
        VideoServiceHosts::current() = saved;
    }

    void playsThroughTheWrapperOnTheServicePage()
    {
        StandardMeeting m;
        auto cert = testcert::TestCertificate::make();
        QVERIFY(cert);
        testpeer::FileStorageServer page;
        QFile html(QStringLiteral(FAKE_PLAYER_PAGE));
        QVERIFY(html.open(QIODevice::ReadOnly));
        page.addFile(QStringLiteral("/apiplayer"), html.readAll(), "text/html");
        page.useTls(cert->server, cert->serverKey);
        QVERIFY(page.listen());
        ui::WebView::setExtraCaCertificates({cert->authority});
        const VideoServiceHosts saved = VideoServiceHosts::current();
        VideoServiceHosts::current().webHost = QStringLiteral("127.0.0.1:%1").arg(page.port());

        m.meeting->updateMeetingState({{QStringLiteral("VideoPlayer"), QStringLiteral("Play FLV")},
                                       {QStringLiteral("VidSource"), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")},
                                       {QStringLiteral("VidType"), QStringLiteral("youtube")}},
                                      QStringLiteral("u-1"));
        QVERIFY(run(m, [&] { return m.active() && m.active()->className() == QLatin1String("WVP"); }, 3000));
        auto *w = qobject_cast<WVP *>(m.active());
        QCOMPARE(w->displayState(), QStringLiteral("Youtube"));
        QVERIFY(w->isVidSynced());
        YouTubePlayerAndroid *yt = w->youTubePlayer();
        QVERIFY(yt);
        QStringList events;
        connect(yt, &YouTubePlayerAndroid::playerEvent, this, [&](const YouTubePlayerEvent &e) { events << e.type; });
        QVERIFY2(run(m, [&] { return events.contains(YouTubePlayerEvent::PLAYING); }, 60000), qPrintable(events.join(',')));
        QCOMPARE(page.requests().value(0), QStringLiteral("/apiplayer?version=3"));
        for (const QString &path : page.requests().mid(1))
            QCOMPARE(path, QStringLiteral("/favicon.ico")); // the engine's own ask, nothing the page fetched
        QCOMPARE(events.mid(0, 4), (QStringList{"Ready", "Unstarted", "Buffering", "Playing"}));
        QCOMPARE(yt->videoId(), QStringLiteral("dQw4w9WgXcQ"));
        w->videoPause(0);
        QVERIFY(run(m, [&] { return events.contains(YouTubePlayerEvent::PAUSED); }, 5000));
        w->videoSeek(30);
        QVERIFY(run(m, [&] { return events.count(YouTubePlayerEvent::PLAYING) == 2; }, 5000));
        QVERIFY(run(m, [&] { return yt->getCurrentTime() >= 30; }, 5000));
        QVERIFY(run(m, [&] { return events.contains(YouTubePlayerEvent::PLAYER_TIME); }, 3000));
        QCOMPARE(events.filter(QRegularExpression("^(Ready|Unstarted|Buffering|Playing|Paused)$")),
                 (QStringList{"Ready", "Unstarted", "Buffering", "Playing", "Paused", "Playing"}));
        QCOMPARE(w->message(), QString());

        // Leaving the screen destroys the wrapper and its timers.
        QPointer<YouTubePlayerAndroid> gone = yt;
        m.show(QStringLiteral("Users"));
        QVERIFY(!gone);
        VideoServiceHosts::current() = saved;
        ui::WebView::setExtraCaCertificates({});
    }
};

int main(int argc, char **argv)
{
    // The browser engine shares the GL contexts it is given (as the app does).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_VideoServiceScreen t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_VideoServiceScreen.moc"
