// The picture stamp: both sets drawn in the fill colour, scaled, mirrored by
// the recorded flips, and what a broken record draws.
#include "display/Stage.h"
#include "shapes/StampTool.h"

#include <QtTest>

using namespace markup;

namespace {
// Callers mostly pass a temporary map that is gone when the calling statement ends, while the
// returned stamp goes on being drawn and queried after it.
std::shared_ptr<StampTool> stamp(const QVariantMap &p)
{
    return StampTool::create(&p);
}
// The picture alone on white; the set of colours it paints.
QImage painted(const StampTool &s)
{
    // The image takes its size from the recorded width and height, so a 50 by 50 stamp gives the
    // 2500 pixels that zeroAlphaIsInvisible counts.
    return Stage::renderNode(s, 1, QSize(s.getShapeProperty("width").toInt(), s.getShapeProperty("height").toInt()));
}
int countColour(const QImage &img, QRgb c)
{
    int n = 0;
    // The match is exact and qRgb gives an opaque colour, so pixels blended with the white ground
    // at a picture's edge are not counted.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}
} // namespace

class TestPictureStamp : public QObject {
    Q_OBJECT
private slots:
    void everyPictureIsTintedAndScaled_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("id");
        for (int id = 0; id < 6; ++id)
            QTest::addRow("standard %d", id) << 0 << id;
        for (int id = 0; id < 16; ++id)
            QTest::addRow("wedding %d", id) << 2 << id; // any non-zero set is the wedding set
    }
    void everyPictureIsTintedAndScaled()
    {
        QFETCH(int, set);
        QFETCH(int, id);
        const auto s = stamp({{"className", "stamp"}, {"width", 80}, {"height", 60}, {"fillColor", 0xCC0000u},
                              {"stampSet", set}, {"selectedStampID", id}});
        QVERIFY(s->drawsPicture());
        // The displayed size equals the recorded one, so nothing such as an outline is added
        // around the picture.
        QCOMPARE(QSizeF(s->width(), s->height()), QSizeF(80, 60));
        const QImage img = painted(*s);
        // Solid inside: the fill colour; nothing painted in another hue.
        QVERIFY(countColour(img, qRgb(0xCC, 0, 0)) > 80);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Any blend of the fill (204, 0, 0) with white keeps green equal to blue and red
                // no lower than green: half coverage gives about (230, 128, 128). White itself
                // passes too, so this catches a foreign hue and the count above catches an empty
                // picture.
                const QColor c = img.pixelColor(x, y);
                QVERIFY2(c.green() == c.blue() && c.red() >= c.green(), qPrintable(c.name()));
            }
        // This ties the id ranges in the data function to the tool: a picture added to either set
        // fails here until the loops above cover it.
        QVERIFY(StampTool::getStampSetByID(set).size() == (set ? 16 : 6));
    }

    void flipsAndRecord()
    {
        auto s = stamp({{"className", "stamp"}, {"id", "s1"}, {"width", 100}, {"height", 100},
                        {"selectedStampID", 1}}); // the arrow points right
        const QImage plain = painted(*s);
        QCOMPARE(plain.pixel(75, 30), qRgb(0, 0, 0)); // the head, above the shaft
        s->flipShape("horizontal");
        const QImage mirrored = painted(*s);
        // Mirroring a 100 pixel wide picture sends column x to 99 - x, so the head seen at 75
        // moves to about 24. The probe at 25 finds it there and 75 turns white.
        QCOMPARE(mirrored.pixel(75, 30), qRgb(255, 255, 255));
        QCOMPARE(mirrored.pixel(25, 30), qRgb(0, 0, 0));
        // The first entry is one string of twelve names, and the twelve values follow in that same
        // order. A reordered name must move its value with it.
        QCOMPARE(s->allShapePropertiesArray(),
                 QVariantList({"id,className,x,y,width,height,fillColor,fillAlpha,stampSet,selectedStampID,"
                               "flipVertical,flipHorizontal",
                               "s1", "stamp", 0, 0, 100, 100, 0u, 100.0, 0, 1, false, true}));
        // A flip toggles the recorded flag, so the second call restores the first picture pixel
        // for pixel.
        s->flipShape("horizontal");
        QCOMPARE(painted(*s), plain);
        // A receiver of the record mirrors the same way.
        QVariantMap rec = s->allShapeProperties();
        rec.insert("selectedStampID", 0); // the star is not symmetric top to bottom
        const QImage upright = painted(*stamp(rec));
        // The horizontal flag is false again after the second flip, so the vertical flag is the
        // one difference between the two records compared.
        rec.insert("flipVertical", true);
        QVERIFY(painted(*stamp(rec)) != upright);
        QCOMPARE(stamp({{"className", "stamp"}, {"x", 1}}) ->svgTag(), QString());
        QCOMPARE(StampTool::getCanvasScriptFromProps(rec), QString());
    }

    void brokenRecords_data()
    {
        QTest::addColumn<QVariantMap>("props");
        QTest::addColumn<bool>("draws");
        QTest::newRow("no size: 5 by 5") << QVariantMap{{"className", "stamp"}} << true;
        // Ids in the standard set run from 0 to 5, so -1 and 6 lie just outside its two ends. Such
        // a record still yields a stamp with a size, but one without a picture.
        QTest::newRow("id -1") << QVariantMap{{"className", "stamp"}, {"selectedStampID", -1}} << false;
        QTest::newRow("id 6 in the standard set") << QVariantMap{{"className", "stamp"}, {"selectedStampID", 6}} << false;
        QTest::newRow("id 1e9 in the wedding set")
            << QVariantMap{{"className", "stamp"}, {"stampSet", 1}, {"selectedStampID", 1e9}} << false;
        QTest::newRow("huge and negative sizes")
            << QVariantMap{{"className", "stamp"}, {"width", -1e12}, {"height", "x"}} << true;
    }
    void brokenRecords()
    {
        QFETCH(QVariantMap, props);
        QFETCH(bool, draws);
        const auto s = stamp(props);
        QCOMPARE(s->drawsPicture(), draws);
        // Height must be exactly 5 because no row gives a usable one. The width is only bounded
        // from below, which leaves room for how the -1e12 row is limited.
        QVERIFY(s->getShapeProperty("width").toInt() >= 5);
        QCOMPARE(s->getShapeProperty("height").toInt(), 5);
        painted(*s); // paints without harm
    }

    void zeroAlphaIsInvisible()
    {
        const auto s = stamp({{"className", "stamp"}, {"width", 50}, {"height", 50}, {"fillAlpha", 0}});
        const QImage img = painted(*s);
        // 50 x 50 = 2500, so a single tinted pixel would fail the test.
        QCOMPARE(countColour(img, qRgb(255, 255, 255)), 2500);
    }
};

QTEST_MAIN(TestPictureStamp)
#include "tst_PictureStamp.moc"
