// The webcams stand-in on the standard-meeting base, joined to the scripted
// meeting whose encoder participant sends video from a file: a tile per
// incoming participant painting the decoded pictures, the stream's video
// received only while the screen shows, and the menu hint over it. The
// window is written to webcams-hint.png in the build folder to be looked at.
#include "StandardMeeting.h"
#include "media/Video.h"
#include "rtmp/Stream.h"
#include "session/meeting/NavigateMessage.h"
#include "video/UserVideoMobile.h"

#include <QPushButton>
#include <QSet>

using kv3::views::MeetingView;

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

        // Leaving the screen holds the stream's video again.
        m.app->navigator()->pushView(QStringLiteral("test.Screen"));
        QVERIFY(!m.ep->stream(stream)->receivingVideo());
    }
};

QTEST_MAIN(tst_Webcams)
#include "tst_Webcams.moc"
