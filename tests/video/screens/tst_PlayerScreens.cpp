// The web video player and the desktop-share viewer in the scripted standard
// meeting on loopback: the meeting sets "VideoPlayer" and the real screens
// open, play what the test media server and the file peer serve, and show
// what a user sees; broken or unsafe sources end in one message while the
// meeting goes on. "VTL Start" shows "VTLStream" covering its area.
#include "../../session/meeting/StandardMeeting.h"
#include "FileStorageServer.h"
#include "FlvFilePublisher.h"
#include "OnDemandStreams.h"
#include "TestCertificate.h"
#include "media/RecordingOutput.h"
#include "remoting/HttpGet.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/kv3/components/ProgressBar.h"
#include "ui/Callout.h"
#include "video/VideoSurface.h"
#include "video/player/VODMediaPlayer.h"
#include "video/player/VODPlayer.h"
#include "video/screens/VTL.h"
#include "video/screens/WVP.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// The macro must expand to a string literal, since it is joined with "/vod" at compile time. The
// media server and the file peer both serve this folder, so the same intro.flv can be played by
// either route.
const QString kFolder = QStringLiteral(TELL_MEETING_FIXTURES "/vod");

// Sorts a pixel into red, green, blue, black or '?'. The ranges leave gaps on purpose of
// certainty: (200,30,30) is 'r', while (100,30,30) fits nothing and gives '?'. The point must lie
// inside the image, because Qt returns an invalid colour outside it, whose zero components would
// read as 'k'.
char colourAt(const QImage &img, QPoint p)
{
    const QColor c = img.pixelColor(p);
    if (c.red() > 180 && c.green() < 70 && c.blue() < 70)
        return 'r';
    if (c.green() > 90 && c.red() < 70 && c.blue() < 70)
        return 'g';
    if (c.blue() > 180 && c.red() < 70 && c.green() < 70)
        return 'b';
    if (c.red() < 40 && c.green() < 40 && c.blue() < 40)
        return 'k';
    return '?';
}

char centreOf(QWidget *w)
{
    // The midpoint is taken from the grabbed image and not from the widget, since the two sizes
    // differ when the device pixel ratio is not 1.
    const QImage img = w->grab().toImage();
    return colourAt(img, QPoint(img.width() / 2, img.height() / 2));
}
} // namespace

// Each test gets a new meeting, media server application and file peer from init, and cleanup
// takes them down again. Tests change the shared meeting state as user "u-1" and then call run
// until the screen shows the expected result.
class tst_PlayerScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<StandardMeeting> m;
    // Built on an application that belongs to m's server, so it must be released before m. The
    // declaration order and cleanup both see to that.
    std::unique_ptr<mediaserver::OnDemandStreams> vod;
    std::unique_ptr<testpeer::FileStorageServer> files;
    // Shared by all tests and lent to each meeting's endpoint. cleanup destroys the meeting while
    // this recorder still exists, and init empties it for the next test.
    media::RecordingOutput output;

    // Waits for a condition while driving the meeting's clock by hand. Each turn lets real events
    // run for about 1 ms and then advances the clock by 10 ms, so maxMs counts meeting time: the
    // default 10000 allows 1001 turns. The condition is tested before each step, so one that
    // already holds costs no time, and once more after the last step.
    bool run(const std::function<bool()> &done, int maxMs = 10000)
    {
        for (int t = 0; t <= maxMs; t += 10) {
            if (done())
                return true;
            QTest::qWait(1);
            m->clock.advance(10);
        }
        return done();
    }
    // Puts a web video into the meeting state and waits up to 3000 ms of meeting time for the
    // screen to become active. Gives null if it does not, so callers check the result before using
    // it.
    WVP *share(const QString &source, const QString &command = QStringLiteral("Play FLV"),
               const QString &type = QStringLiteral("standard"))
    {
        m->meeting->updateMeetingState({{QStringLiteral("VideoPlayer"), command},
                                        {QStringLiteral("VidSource"), source},
                                        {QStringLiteral("VidType"), type}},
                                       QStringLiteral("u-1"));
        if (!run([&] { return m->active() && m->active()->className() == QLatin1String("WVP"); }, 3000)) {
            return nullptr;
        }
        return qobject_cast<WVP *>(m->active());
    }

    // The fixture's meeting shows a web video, which comes before a share.
    void closeWebVideo()
    {
        // The closing is complete only when the endpoint no longer holds a player screen, so the
        // state update alone is not enough before a share is started.
        m->meeting->updateMeetingState({{QStringLiteral("VideoPlayer"), QStringLiteral("Close FLV")}}, QStringLiteral("u-1"));
        run([&] { return !m->ep->wvp(); }, 1000);
    }

private slots:
    void init()
    {
        m = std::make_unique<StandardMeeting>();
        auto &app = m->server.addApplication(QStringLiteral("vod"));
        vod = std::make_unique<mediaserver::OnDemandStreams>(app, kFolder);
        m->ep->setAudioOutput(&output);
        auto cert = testcert::TestCertificate::make();
        QVERIFY(cert);
        files = std::make_unique<testpeer::FileStorageServer>();
        files->setRoot(kFolder);
        // The certificate is set before listen, so that the first connection is already served
        // over TLS.
        files->useTls(cert->server, cert->serverKey);
        QVERIFY(files->listen());
        // The peer's certificate comes from an authority made for this test, which no system store
        // knows. Without this entry the https requests would fail on the certificate check. The
        // setting is static and outlasts the test, so cleanup clears it.
        remoting::HttpGet::setDefaultExtraCaCertificates({cert->authority});
        output.clear();
    }
    void cleanup()
    {
        // vod goes first because it works on an application inside m's server. Resetting a pointer
        // that is still empty does nothing, so this also holds if init stopped early.
        vod.reset();
        m.reset();
        files.reset();
        remoting::HttpGet::setDefaultExtraCaCertificates({});
    }

    void mp3StreamShowsItsLengthAndSounds()
    {
        WVP *w = share(QStringLiteral("rtmp://ms.example.net/vod/mp3:folder/song"));
        QVERIFY(w);
        QCOMPARE(w->title(), QString::fromLatin1(WVP::TITLE));
        QCOMPARE(w->displayState(), QStringLiteral("WVP"));
        QVERIFY(!w->isVidSynced());
        QVERIFY(run([&] { return w->lbl_duration->text() == QLatin1String("0:03"); }));
        // The length is asked for under the full name, with both the "mp3:" prefix and the folder
        // kept from the address.
        QVERIFY(vod->log().contains(QStringLiteral("getStreamLength mp3:folder/song")));
        // Reaching 0:02 of 0:03 gives enough sound to measure while the stream is still playing,
        // which the next check needs.
        QVERIFY(run([&] { return w->lbl_playHead->text() == QLatin1String("0:02"); }));
        QVERIFY(w->playing());
        // value(0) gives an empty string if no stream was recorded, so the next check fails with
        // the list of names instead of reading past the end.
        const QString name = output.streams().value(0);
        QVERIFY2(name.startsWith(QLatin1String("vod:")), qPrintable(output.streams().join(',')));
        const auto *t = output.track(name);
        // Half the sample count must exceed the rate: at 44100 Hz, for example, at least 88202
        // samples. This gives the frequency estimate enough material.
        QVERIFY(t->samples.size() / 2 > t->sampleRate);
        // The tone must come out within 15 Hz of 1000, so sound played at a wrong rate fails here.
        QVERIFY(qAbs(media::RecordingOutput::dominantFrequency(t->samples, t->sampleRate) - 1000) < 15);
        QCOMPARE(w->message(), QString());
        // Leaving the screen releases the player.
        QPointer<VODMediaPlayer> p = w->vod_Playback->player();
        m->show();
        // The player may have been deleted with its screen, which is why a QPointer is used: gone
        // or stopped are both accepted.
        QVERIFY(!p || p->state() == VODMediaPlayer::State::Stopped);
    }

    // The clip's centre colour tells the position: red at the start, green at 2.5 s and blue at
    // 4.5 s. Checking the colour shows that the picture itself moved, not just the labels.
    void flvStreamShowsItsPicturesThroughPauseAndSeek()
    {
        WVP *w = share(QStringLiteral("rtmp://ms.example.net/vod/intro.flv"));
        QVERIFY(w);
        VODMediaPlayer *p = w->vod_Playback->player();
        QVERIFY(w->vg_launchYTApp->isHidden()); // no browser for a media-server address
        QVERIFY(run([&] { return p->framesPresented() > 2; }));
        QVERIFY(run([&] { return centreOf(w->vod_Playback) == 'r'; }, 1000));
        QCOMPARE(w->vod_Playback->container()->size(), w->vod_Playback->size());
        QVERIFY(run([&] { return w->lbl_duration->text() == QLatin1String("0:06"); }));
        w->videoPause(4.5);
        QVERIFY(w->paused());
        QVERIFY(run([&] { return centreOf(w->vod_Playback) == 'b'; }, 3000));
        // The fraction is cut and not rounded up: 4.5 s reads "0:04".
        QCOMPARE(w->lbl_playHead->text(), QStringLiteral("0:04"));
        // Seeking while paused must still bring up the picture at the new position, yet leave the
        // player paused.
        w->videoSeek(2.5);
        QVERIFY(run([&] { return centreOf(w->vod_Playback) == 'g'; }, 3000));
        QVERIFY(p->paused());
        w->videoPlay(0);
        // Both parts are tested in the same turn, so the red picture has to be there while the
        // player is already running again.
        QVERIFY(run([&] { return centreOf(w->vod_Playback) == 'r' && p->playing(); }, 3000));
    }

    void httpsFileFromTheFilePeerPlaysProgressively()
    {
        WVP *w = share(files->url(QStringLiteral("/intro.flv")));
        QVERIFY(w);
        VODMediaPlayer *p = w->vod_Playback->player();
        QVERIFY(run([&] { return w->progressBar->percent() >= 100; }));
        // Green belongs to a later part of the clip than the red start, so seeing it proves that
        // playback moves on and does not stop at the first picture.
        QVERIFY(run([&] { return centreOf(w->vod_Playback) == 'g'; }, 5000));
        // One entry means the whole file came from a single request, with no second fetch for the
        // length or for playing.
        QCOMPARE(files->requests(), QStringList{QStringLiteral("/intro.flv")});
        QVERIFY(p->canLoad());
    }

    void pausedVideoOpensPaused()
    {
        WVP *w = share(QStringLiteral("rtmp://ms.example.net/vod/intro.flv"), QStringLiteral("Pause FLV"));
        QVERIFY(w);
        QVERIFY(w->paused());
        VODMediaPlayer *p = w->vod_Playback->player();
        // Even when it opens paused, the video must present a picture and not leave the area
        // empty.
        QVERIFY(run([&] { return p->canPlay() && p->framesPresented() > 0; }));
        // The condition is never true, so this simply lets a second of meeting time pass. A player
        // that ignored the pause would have moved off 0.0 by then.
        run([] { return false; }, 1000);
        QVERIFY(p->paused());
        QCOMPARE(p->currentTime(), 0.0);
    }

    void unsafeAndBrokenSourcesShowOneMessage_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        QTest::addRow("a file: address") << "file:///etc/passwd"
                                         << "This web video cannot be played: only http, https and media-server addresses are allowed.";
        QTest::addRow("a javascript: address") << "javascript:alert(1)"
                                               << "This web video cannot be played: only http, https and media-server addresses are allowed.";
        QTest::addRow("a custom scheme") << "tellarion://join/1"
                                         << "This web video cannot be played: only http, https and media-server addresses are allowed.";
        // PEER stands for the file peer's address. Qt calls this data function before init, when
        // the peer does not exist yet, so the test function fills it in. The expected text names
        // the host without its port.
        QTest::addRow("an https source answering 404") << "PEER/gone.flv" << "The video could not be loaded from 127.0.0.1 (HTTP 404).";
    }
    void unsafeAndBrokenSourcesShowOneMessage()
    {
        QFETCH(QString, source);
        QFETCH(QString, message);
        source.replace(QStringLiteral("PEER"), files->baseUrl().toString());
        WVP *w = share(source);
        QVERIFY(w);
        QVERIFY(run([&] { return !w->message().isEmpty(); }, 3000));
        QCOMPARE(w->message(), message);
        QCOMPARE(w->title(), QString::fromLatin1(WVP::TITLE));
        // The prefix covers https too, so only the three refused schemes are checked here: for
        // them no player may be created at all. The 404 source has to be requested before it can
        // fail.
        if (!source.startsWith(QLatin1String("http")))
            QVERIFY(!w->vod_Playback->player());
        // The message belongs on the player screen itself, so a failing video opens no pop-up and
        // the endpoint stays live.
        QVERIFY(m->openPopups().isEmpty());
        QCOMPARE(m->ep->state(), FMSEndpoint::State::Live);
    }

    void launchButtonShowsTheHostFirst()
    {
        WVP *w = share(files->url(QStringLiteral("/intro.flv")));
        QVERIFY(w);
        w->btn_LaunchYouTube->click();
        ui::Callout *c = w->launchQuestion();
        QVERIFY(c && c->isOpen());
        auto *q = qobject_cast<brevaxis::overlays::QuestionPopup *>(c->content());
        QVERIFY(q);
        // The question shows just the host, leaving out the port and the path. Answering No closes
        // the callout.
        QCOMPARE(q->lbl_Message->text(), QStringLiteral("Open this video from 127.0.0.1 in your browser?"));
        q->btn_No->click();
        QVERIFY(!c->isOpen());
    }

    void desktopShareCoversItsArea()
    {
        // The stream is loaded and running before the meeting announces the share, so the viewer
        // finds it as soon as it opens.
        mediaserver::FlvFilePublisher desktop(*m->msApp, QStringLiteral("VTLStream"));
        QVERIFY(desktop.load(QStringLiteral(TELL_MEETING_FIXTURES "/desktop.flv")));
        desktop.start();
        // The picture area at 960 by 540.
        m->app->navigator()->popAll();
        // This first viewer only serves to measure how much of the window is left for the picture.
        // It is popped again below, so the one tested later is the one that the meeting opens.
        auto *viewer = qobject_cast<kv3::views::VTL *>(m->app->navigator()->pushView(QStringLiteral("kv3.views.VTL")));
        QVERIFY(viewer);
        QSize area = viewer->scr_Main->viewport()->size();
        QWidget *win = m->app->window();
        // Grows the window by what the viewport lacks. A viewport of 800 by 500 in a window of 820
        // by 640 would give 980 by 680, as everything around the picture keeps its size.
        win->resize(win->size() + QSize(960, 540) - area);
        QVERIFY(QTest::qWaitFor([&] { return viewer->scr_Main->viewport()->size() == QSize(960, 540); }, 3000));
        m->app->navigator()->popAll();

        closeWebVideo();
        m->meeting->updateMeetingState({{QStringLiteral("Vistrel"), QStringLiteral("VTL Start")},
                                        {QStringLiteral("VistrelVersion"), QStringLiteral("2")},
                                        {QStringLiteral("UIWidth"), 800},
                                        {QStringLiteral("UIHeight"), 600}},
                                       QStringLiteral("u-1"));
        QVERIFY(run([&] { return m->active() && m->active()->className() == QLatin1String("kv3.views.VTL"); }, 3000));
        auto *vtl = qobject_cast<kv3::views::VTL *>(m->active());
        QVERIFY(vtl);
        QCOMPARE(vtl->scr_Main->viewport()->size(), QSize(960, 540));
        // The 800 by 600 desktop is fitted to the viewport's width: 960 / 800 = 1.2 and 600 * 1.2
        // = 720. That is taller than the 540 visible, so the vertical scroll bar must have a
        // range.
        QCOMPARE(vtl->pictureSize(), QSizeF(960, 720));
        QCOMPARE(vtl->v_Main->size(), QSize(960, 720));
        QCOMPARE(vtl->DimensionsRect->size(), QSize(960, 720));
        QImage shot;
        QVERIFY(run([&] {
            // Only the viewport is grabbed, so the points below are in its 960 by 540: x 240 and
            // 720 lie in the middle of the left and right halves, and y 270 is half way down.
            shot = vtl->scr_Main->viewport()->grab().toImage();
            return colourAt(shot, QPoint(240, 270)) == 'r'; // from the next key frame on
        }, 3000));
        QCOMPARE(colourAt(shot, QPoint(240, 270)), 'r');
        QCOMPARE(colourAt(shot, QPoint(720, 270)), 'b');
        QCOMPARE(colourAt(shot, QPoint(0, 270)), 'k'); // the outline
        QCOMPARE(vtl->scr_Main->verticalScrollBar()->maximum() > 0, true);
        vtl->zoom(0.2, 0.2); // to 192 wide: ignored
        QCOMPARE(vtl->pictureSize(), QSizeF(960, 720));
        // The two factors act on their own axes: 960 * 1.5 = 1440 wide, while the height stays at
        // 720. The outline has to follow the picture.
        vtl->zoom(1.5, 1.0);
        QCOMPARE(vtl->pictureSize(), QSizeF(1440, 720));
        QCOMPARE(vtl->DimensionsRect->size(), QSize(1440, 720));
    }

    // The share still opens its screen when the meeting gives a width of 0, but there is nothing
    // to scale from. One zero side is enough to make the picture size empty, despite the height of
    // 600, so the picture area stays hidden and no video is attached.
    void desktopShareWithoutASizeShowsNothing()
    {
        closeWebVideo();
        m->meeting->updateMeetingState({{QStringLiteral("Vistrel"), QStringLiteral("VTL Start")},
                                        {QStringLiteral("VistrelVersion"), QStringLiteral("2")},
                                        {QStringLiteral("UIWidth"), 0},
                                        {QStringLiteral("UIHeight"), 600}},
                                       QStringLiteral("u-1"));
        QVERIFY(run([&] { return m->active() && m->active()->className() == QLatin1String("kv3.views.VTL"); }, 3000));
        auto *vtl = qobject_cast<kv3::views::VTL *>(m->active());
        QVERIFY(vtl->pictureSize().isEmpty());
        QVERIFY(vtl->ui_Main->isHidden());
        QVERIFY(!vtl->v_Main->video());
    }
};

// QTEST_MAIN supplies main with the application object. The class is declared in this .cpp, so its
// generated moc code has to be included after it.
QTEST_MAIN(tst_PlayerScreens)
#include "tst_PlayerScreens.moc"
