// The webcams screen on the standard-meeting base, joined to the scripted
// meeting whose encoder participant sends video from a file: a tile per
// incoming participant painting the decoded pictures, the stream's video
// received only while the screen shows, and the menu hint over it. The
// window is written to webcams-hint.png in the build folder to be looked at.
#include "StandardMeeting.h"
#include "media/Video.h"
#include "rtmp/Stream.h"
#include "session/meeting/NavigateMessage.h"
#include "video/UserVideoMobile.h"

#include "media/CameraDevices.h"
#include "media/VideoInput.h"
#include "ui/Callout.h"
#include "session/MeetingEvent.h"
#include "video/TileContainer.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/overlays/CamControls.h"
#include "video/overlays/VideoLayoutSelection.h"
#include "video/screens/Webcams.h"

#include <QListWidget>
#include <QPushButton>
#include <QSet>

using kv3::views::MeetingView;

namespace {
// Distinct colours in a grab of a tile's video surface (a black or flat one has few).
int coloursIn(QWidget *tile)
{
    const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    return int(colours.size());
}
// The scripted standard meeting with Enzo's own stream published from the
// encoder file too: two participants' streams with pictures.
QString twoPublishersFixture(QTemporaryDir &tmp)
{
    QFile in(QStringLiteral(TELL_MEETING_FIXTURES "/standard.json"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString json = QString::fromUtf8(in.readAll());
    json.replace(QStringLiteral("{\"array\": [{\"object\": [[\"name\", \"u-3-encoder\"]"),
                 QStringLiteral("{\"array\": [{\"object\": [[\"name\", \"u-3\"], [\"file\", \"encoder.flv\"]]}, {\"object\": [[\"name\", \"u-3-encoder\"]"));
    QFile out(tmp.filePath(QStringLiteral("standard-two.json")));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(json.toUtf8());
    return out.fileName();
}
} // namespace

class tst_Webcams : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ui::ViewRegistry::instance().add(QStringLiteral("test.Screen"), [] { return new ui::View(QStringLiteral("test.Screen")); });
    }

    void tilesShowDecodedVideoUnderTheHint()
    {
        StandardMeeting m([](FMSEndpoint &e) { e.canDownload = true; });
        const QString stream = QStringLiteral("u-3-encoder");
        QTRY_VERIFY(m.ep->stream(stream));
        MeetingView *v = m.show();
        QVERIFY(v);
        QCOMPARE(v->className(), QStringLiteral("Webcams"));
        QTRY_VERIFY(m.ep->stream(stream)->receivingVideo());
        media::Video *video = m.ep->getIncomingVideo(stream);
        QVERIFY(video);
        // The recorded stream is paced by the app's clock.
        QVERIFY(QTest::qWaitFor([&] {
            m.clock.advance(40);
            return video->framesShown() > 3;
        }, 15000));
        // One tile per incoming stream (Enzo's own and his encoder's), and Gus's own.
        QStringList streams;
        QWidget *tile = nullptr;
        QTRY_VERIFY(!v->content->findChildren<UserVideoMobile *>().isEmpty());
        for (UserVideoMobile *t : v->content->findChildren<UserVideoMobile *>()) {
            streams << t->userID;
            if (streams.last() == stream)
                tile = t;
        }
        streams.sort();
        QCOMPARE(streams, (QStringList{"u-2", "u-3", "u-3-encoder"}));
        QVERIFY(tile);
        QTRY_VERIFY(tile->height() > 100);
        const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        QVERIFY2(colours.size() > 20, qPrintable(QStringLiteral("%1 colours in the tile").arg(colours.size())));

        // The hint over the screen, anchored at the menu button.
        auto *hint = v->navigateMessage();
        QVERIFY(hint && hint->isVisible());
        QVERIFY(!v->btn_Files->isHidden());
        QTest::qWait(50);
        const QImage window = m.app->window()->grab().toImage();
        QVERIFY(window.save(QStringLiteral(TELL_BINARY_DIR "/webcams-hint.png")));

        // The file-share button follows the download right.
        m.ep->raise(session::MeetingEvent(session::MeetingEvent::DISABLE_DOWNLOAD));
        QVERIFY(v->btn_Files->isHidden());
        m.ep->raise(session::MeetingEvent(session::MeetingEvent::ENABLE_DOWNLOAD));
        QVERIFY(!v->btn_Files->isHidden());

        // Leaving the screen holds the stream's video again; coming back
        // resumes it and rebuilds the tiles.
        m.app->navigator()->pushView(QStringLiteral("test.Screen"));
        QVERIFY(!m.ep->stream(stream)->receivingVideo());
        m.app->navigator()->popView();
        auto *back = qobject_cast<Webcams *>(m.active());
        QVERIFY(back);
        QTRY_VERIFY(m.ep->stream(stream)->receivingVideo());
        QVERIFY(QTest::qWaitFor([&] {
            m.clock.advance(20);
            return back->tiles()->tileCount() == 3;
        }, 10000));
    }

    // Two participants' tiles, then the own preview from a pattern camera, in
    // the meeting's layout; "PIP" from the camera panel's picker insets the
    // own tile; "WebcamDelete" removes one; pausing the camera puts the
    // server's replay of the own stream in the own tile.
    void tilesPipDeleteAndPause()
    {
        QTemporaryDir tmp;
        const QString fixture = twoPublishersFixture(tmp);
        QVERIFY(!fixture.isEmpty());
        const media::CameraDevice card = media::CameraDevices::parse(QStringLiteral("pattern:Test card:front")).first();
        StandardMeeting m([&](FMSEndpoint &e) {
            e.userCamera = media::CameraDevices::make(card, &e);
            e.hasVideo = e.userCamera != nullptr;
        }, {}, fixture);
        QVERIFY(m.ep->userCamera);
        m.app->o_accountSettings.set(QStringLiteral("Acc_VidLayoutOptions"), QStringLiteral("Tile,Fit,PIP"));
        auto *v = qobject_cast<Webcams *>(m.show());
        QVERIFY(v);
        const QStringList all{"u-3", "u-3-encoder", "u-2"};
        // Steps wait for the next frame of the app's (virtual) clock.
        const auto until = [&](const std::function<bool()> &done) {
            return QTest::qWaitFor([&] {
                m.clock.advance(20);
                return done();
            }, 20000);
        };
        QVERIFY(until([&] { return v->vlm_Main()->displayOrder() == all; }));
        QCOMPARE(v->vlm_Main()->getMode(), m.ep->videoLayout());
        QTRY_VERIFY(v->Main_grp->width() > 0);
        QCOMPARE(v->vlm_Main()->defaultTileWidth(), v->Main_grp->width() / 4.0);
        auto tile = [&](const QString &id) { return v->tiles()->tileOf(id); };
        const auto pictures = [&](const QStringList &ids) {
            return until([&] {
                for (const QString &id : ids)
                    // The own pattern camera paints colour bars, the encoder file a scene.
                    if (!tile(id) || coloursIn(tile(id)->surface()) < (id == u"u-2" ? 6 : 20))
                        return false;
                return true;
            });
        };
        if (!pictures(all)) {
            QStringList seen;
            for (const QString &id : all)
                seen << QStringLiteral("%1: %2 colours, %3 frames, size %4x%5").arg(id).arg(coloursIn(tile(id)->surface()))
                            .arg(tile(id)->video() ? tile(id)->video()->framesShown() : 0).arg(tile(id)->surface()->width()).arg(tile(id)->surface()->height());
            QFAIL(qPrintable(seen.join(u"; ")));
        }

        // "PIP" in the picker of the camera panel.
        v->openCamControl();
        auto *panel = qobject_cast<kv3::overlays::CamControls *>(v->mc_MainCamControls());
        QVERIFY(panel);
        panel->btn_Layout->click();
        QVERIFY(panel->layoutCallout());
        auto *picker = qobject_cast<kv3::overlays::VideoLayoutSelection *>(panel->layoutCallout()->content());
        QTRY_VERIFY(picker && picker->isVisible());
        picker->li_Layouts->setCurrentRow(2);
        QVERIFY(until([&] { return v->vlm_Main()->getMode() == u"PIP"; }));
        QCOMPARE(panel->btn_Layout->text(), QStringLiteral("Layout: PIP"));
        UserVideoMobile *own = v->uv_SelfVideo();
        QVERIFY(own);
        QCOMPARE(v->tiles()->tiles().last(), own); // drawn over the main video
        QVERIFY(until([&] {
            return own->width() < tile(QStringLiteral("u-3"))->width() || own->width() < tile(QStringLiteral("u-3-encoder"))->width();
        }));
        v->openCamControl(); // the panel closes
        QVERIFY(pictures({QStringLiteral("u-2")}));
        QVERIFY(m.app->window()->grab().save(QStringLiteral(TELL_BINARY_DIR "/webcams-pip.png")));

        // Enzo's encoder stream goes.
        m.ep->raise(session::MeetingEvent(session::MeetingEvent::WEBCAM_DELETE, QStringLiteral("u-3-encoder")));
        QVERIFY(!tile(QStringLiteral("u-3-encoder")));
        QVERIFY(!v->vlm_Main()->holds(QStringLiteral("u-3-encoder")));

        // The camera paused: the own tile shows the server's replay.
        m.ep->pauseVideoStream();
        QVERIFY(until([&] { return own->video() && own->video() == m.ep->getIncomingVideo(m.ep->userID()); }));
        QVERIFY(!own->video()->camera());
        // The replay plays the own stream back from the server (no new
        // pictures come while the camera is paused), not the camera.
        QVERIFY(own->video()->stream());
    }
};

QTEST_MAIN(tst_Webcams)
#include "tst_Webcams.moc"
