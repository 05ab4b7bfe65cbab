// The video surface writing a decoded picture straight into the window's
// pixels: what the window shows (read back from the screen, not a grab of
// the widget, which draws through a painter) is the picture at the drawn
// size, exactly where the surface is; nothing around it changes; and where
// the surface is partly hidden or covered, the painter draws instead and
// what covers it stays on top.
#include "media/PatternSource.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"
#include "video/VideoSurface.h"

#include <QScreen>
#include <QtTest>

namespace {

QList<rtmp::FlvTag> encoded(QSize size)
{
    media::VideoEncoder enc;
    enc.setQuality(0, 90);
    QList<rtmp::FlvTag> tags;
    QObject::connect(&enc, &rtmp::TagSource::tag, &enc, [&](const rtmp::FlvTag &t) { tags << t; });
    enc.encode(media::PatternSource::render(7, size), 0);
    return tags;
}

QWidget *solid(QWidget *parent, QColor colour)
{
    auto *w = parent ? new QWidget(parent) : new QWidget;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

QImage windowShot(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

const QColor kBackground(255, 0, 255);

} // namespace

class tst_VideoSurface : public QObject {
    Q_OBJECT
private slots:
    void writesThePictureWhereTheSurfaceIs_data();
    void writesThePictureWhereTheSurfaceIs();
    void hiddenOrCoveredPartsAreLeftToThePainter();
};

void tst_VideoSurface::writesThePictureWhereTheSurfaceIs_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("surface");
    QTest::addRow("1:1 at an offset") << QSize(320, 240) << QRect(37, 23, 320, 240);
    QTest::addRow("shrunk") << QSize(320, 240) << QRect(11, 5, 240, 180);
    QTest::addRow("shrunk to an odd size") << QSize(320, 240) << QRect(3, 9, 195, 146);
    QTest::addRow("enlarged") << QSize(320, 240) << QRect(20, 10, 480, 360);
    QTest::addRow("letterboxed") << QSize(320, 240) << QRect(8, 8, 400, 200);
}

void tst_VideoSurface::writesThePictureWhereTheSurfaceIs()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, surface);
    const QRect surfaceRect = surface;
    const QList<rtmp::FlvTag> tags = encoded(picture);
    QCOMPARE(tags.size(), 1);

    std::unique_ptr<QWidget> window(solid(nullptr, kBackground));
    window->resize(560, 420);
    auto *tile = new VideoSurface(window.get());
    tile->setGeometry(surfaceRect);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    media::VideoObject video;
    tile->setVideo(&video);
    QVERIFY(video.decode(tags.first()));
    const quint64 straight = tile->paintedStraight();
    tile->repaint();
    QCOMPARE(tile->paintedStraight(), straight + 1);

    const QRect drawn = tile->pictureRect().toRect().translated(surfaceRect.topLeft());
    const QImage shot = windowShot(window.get());
    QCOMPARE(shot.copy(drawn), video.lastImage(drawn.size()).convertToFormat(QImage::Format_RGB32));
    // A ring just outside the picture is the window's own background.
    const QRect ring = drawn.adjusted(-1, -1, 1, 1);
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (int y : {ring.top(), ring.bottom()})
            QCOMPARE(shot.pixelColor(x, y), kBackground);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x : {ring.left(), ring.right()})
            QCOMPARE(shot.pixelColor(x, y), kBackground);
}

void tst_VideoSurface::hiddenOrCoveredPartsAreLeftToThePainter()
{
    const QList<rtmp::FlvTag> tags = encoded(QSize(320, 240));
    QCOMPARE(tags.size(), 1);
    std::unique_ptr<QWidget> window(solid(nullptr, kBackground));
    window->resize(600, 400);
    // A surface reaching past the right edge of its parent: only the part
    // inside the parent may change.
    QWidget *box = solid(window.get(), Qt::black);
    box->setGeometry(0, 0, 300, 300);
    auto *surface = new VideoSurface(box);
    surface->setGeometry(100, 50, 320, 240);
    // A second surface under a sibling that covers part of it.
    auto *covered = new VideoSurface(window.get());
    covered->setGeometry(310, 10, 240, 180);
    QWidget *cover = solid(window.get(), Qt::yellow);
    cover->setGeometry(400, 60, 60, 40);
    cover->raise();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    media::VideoObject video;
    surface->setVideo(&video);
    covered->setVideo(&video);
    QVERIFY(video.decode(tags.first()));
    surface->repaint();
    covered->repaint();
    const QImage shot = windowShot(window.get());
    QVERIFY(surface->paintedFrames() >= 1);
    QVERIFY(covered->paintedFrames() >= 1);
    // Not all of it may be painted: it went through the painter.
    QCOMPARE(surface->paintedStraight(), quint64(0));
    // An opaque sibling over it leaves a hole in what it may paint: it too
    // went through the painter.
    QCOMPARE(covered->paintedStraight(), quint64(0));
    // The part inside the parent shows the picture's top left; past the
    // parent's edge the window's background is untouched.
    QCOMPARE(shot.copy(100, 50, 200, 240), video.lastImage().copy(0, 0, 200, 240));
    QCOMPARE(shot.pixelColor(305, 60), kBackground);
    // The covering sibling stays on top; around it the picture shows.
    QCOMPARE(shot.pixelColor(430, 80), QColor(Qt::yellow));
    const QImage small = video.lastImage(QSize(240, 180));
    QCOMPARE(shot.pixelColor(320, 20), small.pixelColor(10, 10));
    QCOMPARE(shot.pixelColor(540, 180), small.pixelColor(230, 170));
}

QTEST_MAIN(tst_VideoSurface)
#include "tst_VideoSurface.moc"
