// The picture a tile draws: a decoded picture converted to RGB32 at the size
// it is drawn at. Checked against swscale's conversion of the same picture
// (scaled by the painter, as tiles drew before), at the picture's own size,
// smaller and larger, for limited- and full-range 4:2:0 and for a layout
// libyuv does not take; the buffer is reused only while no one holds it; and
// a video object never shows a size it made for an earlier picture.
#include "media/Ffmpeg.h"
#include "media/PictureConverter.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"

#include <QPainter>
#include <QtTest>

using namespace media;

namespace {

// Four solid quadrants and a bar down the middle: colours that survive the
// trip to 4:2:0 and back within a few levels away from their edges.
QImage quadrants(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width(), h = size.height();
    p.fillRect(0, 0, w / 2, h / 2, QColor(200, 40, 40));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(40, 180, 60));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(50, 60, 200));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(230, 220, 90));
    p.fillRect(w * 7 / 16, 0, w / 8, h, QColor(128, 128, 128));
    return image;
}

ff::FramePtr toFrame(const QImage &image, AVPixelFormat format)
{
    ff::FramePtr frame = ff::makeFrame();
    frame->format = format;
    frame->width = image.width();
    frame->height = image.height();
    ff::Scaler scaler;
    if (!scaler.fromImage(image, frame.get()))
        return {};
    if (format == AV_PIX_FMT_YUVJ420P)
        frame->color_range = AVCOL_RANGE_JPEG;
    return frame;
}

// swscale's picture at its own size, drawn at `size` by a painter.
QImage reference(const AVFrame *frame, QSize size)
{
    ff::Scaler scaler;
    const QImage own = scaler.toImage(frame);
    QImage drawn(size, QImage::Format_RGB32);
    QPainter p(&drawn);
    p.drawImage(QRect(QPoint(), size), own);
    return drawn;
}

int worstDifference(const QImage &a, const QImage &b, QPoint at)
{
    const QRgb x = a.pixel(at), y = b.pixel(at);
    return std::max({qAbs(qRed(x) - qRed(y)), qAbs(qGreen(x) - qGreen(y)), qAbs(qBlue(x) - qBlue(y))});
}

// The centre of each quadrant half-way to its corner: far from every edge.
QList<QPoint> samples(QSize size)
{
    QList<QPoint> out;
    for (int qx : {1, 3})
        for (int qy : {1, 3})
            for (int fx : {-1, 0, 1})
                out << QPoint(size.width() * qx / 4 + fx * size.width() / 16, size.height() * qy / 4);
    return out;
}

} // namespace

class tst_PictureConverter : public QObject {
    Q_OBJECT
private slots:
    void matchesSwscale_data();
    void matchesSwscale();
    void reusesOnlyWhatNoOneHolds();
    void videoObjectShowsTheCurrentPicture();
};

void tst_PictureConverter::matchesSwscale_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<int>("format");
    const int i420 = AV_PIX_FMT_YUV420P, j420 = AV_PIX_FMT_YUVJ420P, i444 = AV_PIX_FMT_YUV444P;
    QTest::addRow("own size") << QSize(320, 240) << QSize(320, 240) << i420;
    QTest::addRow("odd own size") << QSize(321, 241) << QSize(321, 241) << i420;
    QTest::addRow("three quarters") << QSize(640, 480) << QSize(480, 360) << i420;
    QTest::addRow("half") << QSize(1280, 720) << QSize(640, 360) << i420;
    QTest::addRow("a small tile, odd") << QSize(320, 240) << QSize(195, 146) << i420;
    QTest::addRow("enlarged") << QSize(320, 240) << QSize(480, 360) << i420;
    QTest::addRow("full range, smaller") << QSize(320, 240) << QSize(256, 192) << j420;
    QTest::addRow("full range, half") << QSize(320, 240) << QSize(160, 120) << j420;
    QTest::addRow("full range, own size") << QSize(320, 240) << QSize(320, 240) << j420;
    QTest::addRow("4:4:4 through swscale, smaller") << QSize(320, 240) << QSize(160, 120) << i444;
    QTest::addRow("4:4:4 through swscale, enlarged") << QSize(160, 120) << QSize(320, 240) << i444;
}

void tst_PictureConverter::matchesSwscale()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);
    QFETCH(int, format);
    const ff::FramePtr frame = toFrame(quadrants(picture), AVPixelFormat(format));
    QVERIFY(frame);
    PictureConverter converter;
    const QImage ours = converter.convert(frame.get(), drawn);
    QCOMPARE(ours.size(), drawn);
    QCOMPARE(ours.format(), QImage::Format_RGB32);
    const QImage theirs = reference(frame.get(), drawn);
    for (const QPoint at : samples(drawn))
        QVERIFY2(worstDifference(ours, theirs, at) <= 4,
                 qPrintable(QStringLiteral("at %1,%2: %3 against %4").arg(at.x()).arg(at.y())
                                .arg(ours.pixel(at), 0, 16).arg(theirs.pixel(at), 0, 16)));
    // The grey bar is where it was, in its grey: the sizing kept the layout.
    const QPoint bar(drawn.width() / 2, drawn.height() / 2);
    QVERIFY(worstDifference(ours, theirs, bar) <= 4);
}

void tst_PictureConverter::reusesOnlyWhatNoOneHolds()
{
    const ff::FramePtr red = toFrame(quadrants(QSize(320, 240)), AV_PIX_FMT_YUV420P);
    QImage blueImage(320, 240, QImage::Format_RGB32);
    blueImage.fill(QColor(30, 40, 210));
    const ff::FramePtr blue = toFrame(blueImage, AV_PIX_FMT_YUV420P);
    PictureConverter converter;
    const QSize drawn(240, 180);

    const uchar *first = converter.convert(red.get(), drawn).constBits();
    // Nobody held the first image: the next picture goes into its storage.
    QCOMPARE(converter.convert(red.get(), drawn).constBits(), first);

    // Held (a painter still drawing it, a test keeping it): the next picture
    // goes elsewhere and the held image keeps its pixels.
    const QImage held = converter.convert(red.get(), drawn);
    const QImage heldCopy = held.copy();
    const QImage next = converter.convert(blue.get(), drawn);
    QVERIFY(next.constBits() != held.constBits());
    QCOMPARE(held, heldCopy);
    QVERIFY(worstDifference(next, blueImage.scaled(drawn), QPoint(10, 10)) <= 4);

    // Another size and back: each picture right at its size.
    const QImage small = converter.convert(red.get(), QSize(80, 60));
    QCOMPARE(small.size(), QSize(80, 60));
    QVERIFY(worstDifference(small, reference(red.get(), QSize(80, 60)), QPoint(20, 15)) <= 4);
    const QImage again = converter.convert(blue.get(), drawn);
    QCOMPARE(again.size(), drawn);
    QVERIFY(worstDifference(again, blueImage.scaled(drawn), QPoint(200, 150)) <= 4);

    // A size past the limit gets the picture at its own size.
    QCOMPARE(converter.convert(red.get(), QSize(PictureConverter::kMaxSide + 1, 10)).size(), QSize(320, 240));
}

void tst_PictureConverter::videoObjectShowsTheCurrentPicture()
{
    // Two pictures through the real encoder and a video object: the picture
    // made for a size belongs to the picture it was made from.
    VideoEncoder enc;
    enc.setQuality(0, 90);
    enc.setKeyFrameInterval(1);
    QList<rtmp::FlvTag> tags;
    connect(&enc, &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) { tags << t; });
    QImage red(320, 240, QImage::Format_RGB32), blue(320, 240, QImage::Format_RGB32);
    red.fill(QColor(210, 30, 30));
    blue.fill(QColor(30, 30, 210));
    enc.encode(red, 0);
    enc.encode(blue, 66);
    QCOMPARE(tags.size(), 2);

    VideoObject video;
    QVERIFY(video.decode(tags[0]));
    const QImage first = video.lastImage(QSize(160, 120));
    QCOMPARE(first.size(), QSize(160, 120));
    QVERIFY(qRed(first.pixel(80, 60)) > 180 && qBlue(first.pixel(80, 60)) < 60);
    QVERIFY(video.decode(tags[1]));
    const QImage second = video.lastImage(QSize(160, 120));
    QVERIFY(qBlue(second.pixel(80, 60)) > 180 && qRed(second.pixel(80, 60)) < 60);
    QVERIFY(qRed(first.pixel(80, 60)) > 180); // the one still held is unchanged
    QCOMPARE(video.lastImage(QSize(320, 240)).size(), QSize(320, 240));
    QCOMPARE(video.lastImage(QSize(640, 480)).size(), QSize(640, 480));
    QVERIFY(qBlue(video.lastImage(QSize(640, 480)).pixel(600, 400)) > 180);
}

QTEST_MAIN(tst_PictureConverter)
#include "tst_PictureConverter.moc"
