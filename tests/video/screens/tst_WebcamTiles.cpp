// The webcam tiles of both screens over an endpoint without a server: which
// participants get a tile under the receive rights and hosts, the engine's
// order with the own tile last, the "PIP" taps, and the records the server
// may get wrong (no stream name, a second "WebcamNew", a delete of an
// unknown id, a ratio that reads "0:0").
#include "FakeMeeting.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/screens/WebcamTiles.h"

namespace {
struct Rig {
    FakeMeeting m;
    TileContainer area;
    WebcamTiles tiles;
    Rig(bool deposition, bool receive)
        : m(deposition ? QStringLiteral("Deposition") : QStringLiteral("Standard"), receive),
          tiles(&area, deposition ? WebcamTiles::Rules{false, false, false, false} : WebcamTiles::Rules{})
    {
        area.resize(1280, 300);
        tiles.createEngine(m.ep);
    }
    // The deferred steps (the own tile after a rebuild) run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QStringList order() const { return tiles.vlm_Main->displayOrder(); }
    // Ann and Bob streaming, the own camera on, the tiles built.
    void annBobAndMe()
    {
        m.addParticipant(QStringLiteral("a"), QStringLiteral("Ann"), false, true, 1);
        m.addParticipant(QStringLiteral("b"), QStringLiteral("Bob"), false, true, 2);
        m.ownCameraOn();
        tiles.addAllUserVideos();
        settle();
    }
};
} // namespace

class tst_WebcamTiles : public QObject {
    Q_OBJECT
private slots:
    void whoGetsATile_data()
    {
        QTest::addColumn<bool>("deposition");
        QTest::addColumn<bool>("receive");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QStringList>("people"); // id, then h (host) and v (streams video)
        QTest::addColumn<bool>("ownCamera");
        QTest::addColumn<QStringList>("expected");
        const QStringList ab{"a:v", "b:v"};
        for (const char *style : {"Tile", "Fit", "Horizontal", "Vertical", "PIP", "Grid", "Subject"})
            QTest::addRow("standard, A and B stream, own camera on, %s: A, B, own", style)
                << false << true << style << ab << true << QStringList{"a", "b", "me"};
        QTest::addRow("deposition, A and B stream, own camera on: A, B, own")
            << true << true << "Horizontal" << ab << true << QStringList{"a", "b", "me"};
        QTest::addRow("a participant not streaming gets no tile")
            << false << true << "Tile" << QStringList{"a:", "b:v"} << true << QStringList{"b", "me"};
        QTest::addRow("in PIP a participant not streaming still leaves the own tile")
            << false << true << "PIP" << QStringList{"a:"} << true << QStringList{"me"};
        QTest::addRow("standard without the receive right: hosts and the own tile")
            << false << false << "Tile" << QStringList{"a:v", "b:hv"} << true << QStringList{"b", "me"};
        QTest::addRow("deposition without the receive right: no participant, hosts neither")
            << true << false << "Horizontal" << QStringList{"a:v", "b:hv"} << true << QStringList{"me"};
        QTest::addRow("own camera muted: no own tile")
            << false << true << "Tile" << ab << false << QStringList{"a", "b"};
        QTest::addRow("a participant record without a stream name: no tile")
            << false << true << "Tile" << QStringList{"a:v:nostream", "b:v"} << true << QStringList{"b", "me"};
    }
    void whoGetsATile()
    {
        QFETCH(bool, deposition);
        QFETCH(bool, receive);
        QFETCH(QString, style);
        QFETCH(QStringList, people);
        QFETCH(bool, ownCamera);
        QFETCH(QStringList, expected);
        Rig r(deposition, receive);
        double order = 1;
        for (const QString &p : people) {
            const QStringList f = p.split(u':');
            r.m.addParticipant(f[0], f[0].toUpper(), f[1].contains(u'h'), f[1].contains(u'v'), order++,
                               f.size() > 2 ? QString() : QStringLiteral("="));
        }
        if (ownCamera)
            r.m.ownCameraOn();
        r.tiles.vlm_Main->setMode(style, false);
        r.tiles.addAllUserVideos();
        Rig::settle();
        QCOMPARE(r.order(), expected);
        QCOMPARE(r.tiles.tileCount(), expected.size());
        if (ownCamera) {
            // The own tile is drawn last, over the others (the inset of "PIP").
            QCOMPARE(r.tiles.tiles().last()->userID, QStringLiteral("me"));
            QCOMPARE(r.tiles.uv_SelfVideo()->userName(), QStringLiteral("Me Myself"));
        }
    }

    // What a server may send twice or wrong leaves the tiles as they were.
    void eventsOutOfTurnChangeNothing()
    {
        Rig r(false, true);
        r.annBobAndMe();
        UserVideoMobile *own = r.tiles.uv_SelfVideo();
        QVERIFY(own);
        r.tiles.addUserVideo(QStringLiteral("a"));          // a second "WebcamNew"
        r.tiles.addUserVideo(QStringLiteral("me"));         // the camera switched: the same own tile
        r.tiles.addUserVideo(QStringLiteral("stranger"));   // no record
        r.tiles.deleteUserVideo(QStringLiteral("nobody"));  // a delete for an unknown id
        QCOMPARE(r.order(), (QStringList{"a", "b", "me"}));
        QCOMPARE(r.tiles.tileCount(), 3);
        QCOMPARE(r.tiles.uv_SelfVideo(), own);
        // "WebcamDelete" removes the tile; the others keep their places.
        const QRect aAt = r.tiles.tileOf(QStringLiteral("a"))->geometry();
        r.tiles.deleteUserVideo(QStringLiteral("b"));
        QCOMPARE(r.order(), (QStringList{"a", "me"}));
        QVERIFY(!r.tiles.tileOf(QStringLiteral("b")));
        QCOMPARE(r.tiles.tileOf(QStringLiteral("a"))->geometry(), aAt);
    }

    void aspectRatioOfTheProfile_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("ratio");
        QTest::addRow("16:9 profile") << 640 << 360 << "16:9";
        QTest::addRow("a profile of zero sides reads 0:0: the tile keeps 4:3") << 0 << 0 << "4:3";
        QTest::addRow("one zero side: 4:3") << 320 << 0 << "4:3";
    }
    void aspectRatioOfTheProfile()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, ratio);
        Rig r(false, true);
        r.m.addParticipant(QStringLiteral("a"), QStringLiteral("Ann"), false, true, 1);
        r.tiles.addAllUserVideos();
        Rig::settle();
        UserVideoMobile *tile = r.tiles.tileOf(QStringLiteral("a"));
        QVERIFY(tile);
        QCOMPARE(tile->aspectRatio(), QStringLiteral("4:3"));
        const QRect at = tile->geometry();
        // "VideoProfileChanged": the video is fitted anew, the tile stays put.
        r.m.ep->updateSingleUser(amf::Value::record(
            {{"id", "a"}, {"VideoProfile", amf::Value::record({{"VProfile_Width", width}, {"VProfile_Height", height}})}}));
        r.tiles.updateAspectRatio(QStringLiteral("a"));
        QCOMPARE(tile->aspectRatio(), ratio);
        QCOMPARE(tile->geometry(), at);
    }

    void tapsInPip_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("centre");
        QTest::addRow("PIP, the main tile: as it was") << "PIP" << "a" << "a";
        QTest::addRow("PIP, the own tile: as it was") << "PIP" << "me" << "a";
        QTest::addRow("PIP, another tile becomes the main video") << "PIP" << "b" << "b";
        QTest::addRow("Tile: a tap changes no layout") << "Tile" << "b" << "";
    }
    void tapsInPip()
    {
        QFETCH(QString, style);
        QFETCH(QString, tapped);
        QFETCH(QString, centre);
        Rig r(false, true);
        r.annBobAndMe();
        r.tiles.changeVideoLayout(style);
        if (style == u"PIP")
            r.tiles.vlm_Main->setMode(style, true, QStringLiteral("a"));
        r.tiles.tileOf(tapped)->tap();
        QCOMPARE(r.tiles.vlm_Main->getMode(), style);
        QCOMPARE(r.tiles.vlm_Main->centerVidID(), centre);
    }

    // A style outside the ten leaves the engine's.
    void unknownLayoutNameKeepsTheStyle()
    {
        Rig r(false, true);
        r.tiles.changeVideoLayout(QStringLiteral("Grid"));
        r.tiles.changeVideoLayout(QStringLiteral("grid"));
        QCOMPARE(r.tiles.vlm_Main->getMode(), QStringLiteral("Grid"));
    }
};

QTEST_MAIN(tst_WebcamTiles)
#include "tst_WebcamTiles.moc"
