// Real tiles fed by the media layer's decoders: two streams published on the
// test media server over loopback (the colour-bar card of the encoder
// fixture, and a card of an orange and a purple half that turns upright
// half-way through each loop) are played, decoded into video objects and
// shown by two tiles that the layout engine lays out in each style; each
// tile's rectangle on the offscreen container holds its own card's colours.
#include "FlvFile.h"
#include "FlvFilePublisher.h"
#include "MediaServer.h"
#include "ServerApplication.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/VideoSurface.h"

#include <QtTest>

namespace {
// How much of a region is of each colour family.
struct Colours {
    double orange = 0, purple = 0, yellow = 0, cyan = 0, green = 0, magenta = 0;
    int samples = 0;
    QString toString() const
    {
        return QStringLiteral("orange %1 purple %2 yellow %3 cyan %4 green %5 magenta %6 of %7")
            .arg(orange, 0, 'f', 2).arg(purple, 0, 'f', 2).arg(yellow, 0, 'f', 2).arg(cyan, 0, 'f', 2)
            .arg(green, 0, 'f', 2).arg(magenta, 0, 'f', 2).arg(samples);
    }
};

Colours measure(const QImage &shot, const QRect &region)
{
    Colours c;
    int o = 0, p = 0, y = 0, cy = 0, g = 0, m = 0;
    for (int py = region.top(); py <= region.bottom(); py += 2) {
        for (int px = region.left(); px <= region.right(); px += 2) {
            const QColor k = shot.pixelColor(px, py);
            const int r = k.red(), gr = k.green(), b = k.blue();
            ++c.samples;
            o += r > 200 && gr > 90 && gr < 170 && b < 70;
            p += r > 90 && r < 170 && gr < 60 && b > 200;
            y += r > 190 && gr > 190 && b < 70;
            cy += r < 70 && gr > 190 && b > 190;
            g += r < 70 && gr > 190 && b < 70;
            m += r > 190 && gr < 70 && b > 190;
        }
    }
    const double n = std::max(1, c.samples);
    c.orange = o / n, c.purple = p / n, c.yellow = y / n, c.cyan = cy / n, c.green = g / n, c.magenta = m / n;
    return c;
}
} // namespace

class tst_VideoTilesLive : public QObject {
    Q_OBJECT
private slots:
    void twoStreamsInEveryStyle()
    {
        mediaserver::MediaServer server;
        QVERIFY(server.listen());
        mediaserver::ServerApplication &app = server.addApplication(QStringLiteral("meet/42"));
        mediaserver::FlvFilePublisher bars(app, QStringLiteral("bars"));
        QVERIFY(bars.load(QStringLiteral(TELL_MEETING_FIXTURES "/encoder.flv")));
        // The halves card, then the same card upright: the stream changes size.
        auto wide = FlvFile::read(QStringLiteral(TELL_SOURCE_DIR "/tests/video/cards/halves.flv"));
        auto upright = FlvFile::read(QStringLiteral(TELL_SOURCE_DIR "/tests/video/cards/halves-upright.flv"));
        QVERIFY2(wide && upright, "the cards");
        QList<rtmp::FlvTag> tags = *wide;
        const quint32 shift = tags.last().timestamp + 66;
        for (rtmp::FlvTag t : *upright) {
            t.timestamp += shift;
            tags << t;
        }
        mediaserver::FlvFilePublisher halves(app, QStringLiteral("halves"));
        halves.setTags(tags);
        bars.start();
        halves.start();

        rtmp::Connection nc;
        nc.connect(QStringLiteral("rtmp://127.0.0.1:%1/meet/42").arg(server.rtmpPort()));
        QTRY_VERIFY_WITH_TIMEOUT(nc.isConnected(), 5000);
        rtmp::Stream barsIn(&nc), halvesIn(&nc);
        barsIn.play(QStringLiteral("bars"));
        halvesIn.play(QStringLiteral("halves"));
        media::VideoObject barsVideo, halvesVideo;
        barsVideo.attachStream(&barsIn);
        halvesVideo.attachStream(&halvesIn);
        QSet<QString> halvesSizes;
        connect(&halvesVideo, &media::Video::frameShown, this, [&halvesSizes](QSize s) {
            halvesSizes << QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        });

        TileContainer stage;
        stage.resize(1000, 610);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        VideoLayoutManagerMobile engine(&stage, 0, 0, 5, 5);
        struct Tile {
            QString id;
            UserVideoMobile *tile;
            bool bars;
        };
        QList<Tile> tiles;
        for (const auto &[id, video] : {std::pair{QStringLiteral("bars"), &barsVideo}, std::pair{QStringLiteral("halves"), &halvesVideo}}) {
            auto *tile = new UserVideoMobile(&stage);
            tile->userID = id;
            tile->setUserName(id);
            tile->attachVideo(video);
            tile->show();
            QVERIFY(engine.addVideo(id, id, tile, false));
            tiles << Tile{id, tile, id == QLatin1String("bars")};
        }
        QTRY_VERIFY_WITH_TIMEOUT(barsVideo.framesShown() > 3 && halvesVideo.framesShown() > 3, 10000);
        // The names hide after their 3 s, and leave the pictures bare.
        QTRY_VERIFY_WITH_TIMEOUT(!tiles[0].tile->nameOnDisplay() && !tiles[1].tile->nameOnDisplay(), 5000);

        for (const QString &style : VideoLayoutManagerMobile::layoutStyles()) {
            QVERIFY(engine.setMode(style, true));
            const quint64 barsFrames = barsVideo.framesShown(), halvesFrames = halvesVideo.framesShown();
            QTRY_VERIFY_WITH_TIMEOUT(barsVideo.framesShown() > barsFrames && halvesVideo.framesShown() > halvesFrames, 5000);
            QTest::qWait(30);
            const QImage shot = stage.grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (const Tile &t : tiles) {
                const QRect box = t.tile->geometry();
                QVERIFY2(QRect(0, 0, 1000, 610).contains(box), qPrintable(style + QLatin1Char(' ') + t.id));
                // The picture's rectangle on the container, a little inside.
                const QRectF picture = t.tile->surface()->pictureRect().translated(t.tile->surface()->pos() + box.topLeft());
                const QRect region = picture.toRect().adjusted(3, 3, -3, -3);
                QVERIFY2(region.width() > 20 && region.height() > 20, qPrintable(style + QLatin1Char(' ') + t.id));
                const Colours c = measure(shot, region);
                const QString what = style + QLatin1Char(' ') + t.id + QStringLiteral(": ") + c.toString();
                if (t.bars) {
                    const int bandsSeen = (c.yellow > 0.02) + (c.cyan > 0.02) + (c.green > 0.02) + (c.magenta > 0.02);
                    QVERIFY2(bandsSeen >= 3 && c.purple < 0.05, qPrintable(what));
                } else {
                    QVERIFY2(c.orange > 0.25 && c.purple > 0.25 && c.yellow + c.cyan < 0.02, qPrintable(what));
                }
            }
        }
        // Both of the halves stream's sizes were decoded and shown.
        QTRY_VERIFY_WITH_TIMEOUT(halvesSizes.contains(QStringLiteral("240x320")), 5000);
        QVERIFY(halvesSizes.contains(QStringLiteral("320x240")));
        QVERIFY(tiles[1].tile->surface()->paintedFrames() > 0);
        qDeleteAll(stage.findChildren<UserVideoMobile *>());
    }
};

QTEST_MAIN(tst_VideoTilesLive)
#include "tst_VideoTilesLive.moc"
