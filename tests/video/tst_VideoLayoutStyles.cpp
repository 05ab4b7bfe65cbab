// The ten layout styles against the worked examples and the edge cases, in
// a 1000 by 610 container with margins 0, 0, 5, 5 unless a row says other.
#include "LayoutRig.h"

#include <QTest>

// Drives a layout engine through a LayoutRig and compares the tile rectangles it sets with literal
// text. Table tests take a style, a number of videos and an expected layout from their _data
// method, build a fresh rig for the row and read the result back through rig.layout(). The plain
// tests follow one rig through several calls, because touching a video, removing one or changing
// the default size affects later layouts. The last two pairs take their rows from the engine's own
// style list and check general rules, not fixed positions.
class tst_VideoLayoutStyles : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs the data slot first,
    // so both names must change together.
    void workedExample_data();
    void workedExample();
    void edgeCases_data();
    void edgeCases();
    void tileSlotsHalveUntilAllFit();
    void touchedVideoKeepsItsPlaceAndDoesNotCount();
    void pipFindsANewCentreWhenItsVideoLeaves();
    void everyPlacedTileLiesInsideTheContainer_data();
    void everyPlacedTileLiesInsideTheContainer();
    void noLayoutWithoutPositiveSizes_data();
    void noLayoutWithoutPositiveSizes();
};

// Each expected string lists the videos in the order p1, p2 and so on, with the own video last,
// whatever part a tile plays in the style. The text is compared whole, so spacing and halves such
// as 117.5 count.
void tst_VideoLayoutStyles::workedExample_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("videos");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *style, int n, bool own, const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(style) << n << own << QString::fromUtf8(expected);
    };
    // Three slots of 320 take 960 of the 1000 width and a fourth would end at 1280, so p4 starts
    // the second row at 5 + 240 = 245.
    row("Tile 5", "Tile", 5, false, "(0, 5) 320x240; (320, 5) 320x240; (640, 5) 320x240; (0, 245) 320x240; (320, 245) 320x240");
    row("Fit 1", "Fit", 1, false, "(0, 5) 800x600");
    row("Fit 3", "Fit", 3, false, "(0, 5) 400x300; (400, 5) 400x300; (0, 305) 400x300");
    row("Fit 5", "Fit", 5, false,
        "(0, 5) 333x249; (333, 5) 333x249; (666, 5) 333x249; (0, 254) 333x249; (333, 254) 333x249");
    row("Horizontal 1", "Horizontal", 1, false, "(250, 117.5) 500x375");
    // The usable height is 610 - 5 - 5 = 600, so y is 5 + (600 - 249) / 2 = 180.5. The row takes 3
    // * 332 = 996 and starts at the left margin; the spare 4 is not shared out.
    row("Horizontal 3", "Horizontal", 3, false, "(0, 180.5) 332x249; (332, 180.5) 332x249; (664, 180.5) 332x249");
    row("Vertical 1", "Vertical", 1, false, "(300, 150) 400x300");
    row("Vertical 3", "Vertical", 3, false, "(367, 5) 266x199; (367, 204) 266x199; (367, 403) 266x199");
    row("Grid 1", "Grid", 1, false, "(30, 140) 440x330");
    // Grid has four places, so the fifth video is parked. Columns are 20 apart (136 + 364 = 500,
    // then 520) and rows 18 apart (23 + 273 = 296, then 314).
    row("Grid 5", "Grid", 5, false,
        "(136, 23) 364x273; (520, 23) 364x273; (136, 314) 364x273; (520, 314) 364x273; parked");
    row("Subject 2", "Subject", 2, false, "(150, 155) 400x300; (580, 155) 264x198");
    // Two large tiles and a column of small ones fill the width: 400 + 400 + 200 = 1000. The two
    // small tiles are together as high as a large one, 2 * 150 = 300.
    row("Subject 5", "Subject", 5, false,
        "(0, 155) 400x300; (400, 155) 400x300; (800, 155) 200x150; (800, 305) 200x150; parked");
    row("Expanded Subject 3", "Expanded Subject", 3, false, "(60, 106.5) 529x397; (649, 106.5) 264x198; parked");
    row("Expanded Grid 3", "Expanded Grid", 3, false, "(0, 119) 496x372; (502, 119) 496x372; parked");
    row("Content 3", "Content", 3, false, "(760, 42.5) 202x152; (760, 230.5) 202x152; parked");
    row("PIP 1 and own", "PIP", 1, true, "(100, 5) 800x600; (100, 25) 200x150");
    // p1 is the centre, p2 and p3 the centred row below it, and the own video a quarter-width
    // inset 20 below the centre's top. The row ends at 490 + 120 = 610, the container's edge, so
    // it runs through the bottom margin.
    row("PIP 3 and own", "PIP", 3, true,
        "(180, 5) 640x480; (340, 490) 160x120; (500, 490) 160x120; (180, 25) 160x120");
    // Seven of the eight small tiles fill the bottom row: 7 * 141 = 987, which leaves 6.5 on each
    // side. The eighth starts a row above at 504 - 106 = 398, just under the centre, which ends at
    // 392.
    row("PIP 9", "PIP", 9, false,
        "(241.5, 5) 517x387; (6.5, 504) 141x106; (147.5, 504) 141x106; (288.5, 504) 141x106; (429.5, 504) 141x106; "
        "(570.5, 504) 141x106; (711.5, 504) 141x106; (852.5, 504) 141x106; (6.5, 398) 141x106");
}

void tst_VideoLayoutStyles::workedExample()
{
    QFETCH(QString, style);
    QFETCH(int, videos);
    QFETCH(bool, own);
    QFETCH(QString, expected);
    LayoutRig rig;
    // The style is set while the rig is still empty and the layout is asked for by refresh()
    // below. edgeCases() takes the other order: videos first, then setMode() with true and no
    // refresh().
    QVERIFY(rig.engine->setMode(style, false));
    rig.addVideos(videos, own);
    rig.engine->refresh();
    QCOMPARE(rig.layout(), expected);
    if (style == QLatin1String("PIP"))
        QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p1"));
}

void tst_VideoLayoutStyles::edgeCases_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QList<double>>("container"); // width, height, margins left, right, top, bottom
    QTest::addColumn<int>("videos");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("expected");
    const QList<double> standard{1000, 610, 0, 0, 5, 5};
    QTest::newRow("Tile with one video takes the first slot")
        << "Tile" << standard << 1 << false << "" << "(0, 5) 320x240";
    // Two columns give 240 by 180, and three rows of that need 540 of the 690 available. One
    // column of five would allow only 138 of height each, and three columns only 160 of width.
    QTest::newRow("Fit in a tall container: 3 rows of 2")
        << "Fit" << QList<double>{480, 700, 0, 0, 5, 5} << 5 << false << ""
        << "(0, 5) 240x180; (240, 5) 240x180; (0, 185) 240x180; (240, 185) 240x180; (0, 365) 240x180";
    // The search includes its last step: the grid of every whole aspect unit.
    QTest::newRow("Fit: 2 videos in 8 by 6")
        << "Fit" << QList<double>{8, 6, 0, 0, 0, 0} << 2 << false << "" << "(0, 0) 4x3; (0, 3) 4x3";
    QTest::newRow("Fit: 5 videos in 12 by 9")
        << "Fit" << QList<double>{12, 9, 0, 0, 0, 0} << 5 << false << ""
        << "(0, 0) 4x3; (4, 0) 4x3; (0, 3) 4x3; (4, 3) 4x3; (0, 6) 4x3";
    QTest::newRow("Fit: more videos than whole aspect units, the rest parked")
        << "Fit" << QList<double>{8, 6, 0, 0, 0, 0} << 5 << false << ""
        << "(0, 0) 4x3; (4, 0) 4x3; (0, 3) 4x3; (4, 3) 4x3; parked";
    // A width of 3 cannot hold the 4 of a 4 by 3 unit. The tile is not parked but keeps the
    // rectangle it started with.
    QTest::newRow("Fit narrower than one aspect unit places nothing")
        << "Fit" << QList<double>{3, 600, 0, 0, 0, 0} << 1 << false << "" << "(0, 0) 320x240";
    // The margins leave 1000 - 37 - 11 = 952. A third of that is 317.3, cut to the multiple of
    // four 316, so the last tile ends at 669 + 316 = 985, before the right margin at 989.
    QTest::newRow("Horizontal: the third tile fits inside a left margin")
        << "Horizontal" << QList<double>{1000, 610, 37, 11, 5, 5} << 3 << false << ""
        << "(37, 186.5) 316x237; (353, 186.5) 316x237; (669, 186.5) 316x237";
    // The 952 between the margins less a gap of 6 is 946, half of it 473, cut to 472. The second
    // tile starts at 37 + 472 + 6 = 515 and ends at 987.
    QTest::newRow("Expanded Grid: the second tile fits inside a left margin")
        << "Expanded Grid" << QList<double>{1000, 610, 37, 11, 5, 5} << 3 << false << ""
        << "(37, 128) 472x354; (515, 128) 472x354; parked";
    // The third slot ends at 740 + 320 = 1060, exactly the limit, so the engine's width test has
    // to accept equality.
    QTest::newRow("Tile: a slot that ends at the right margin is in the row")
        << "Tile" << QList<double>{1060, 610, 100, 0, 5, 5} << 3 << false << ""
        << "(100, 5) 320x240; (420, 5) 320x240; (740, 5) 320x240";
    QTest::newRow("Grid with three: the pair sits half a column gap right of the centre")
        << "Grid" << standard << 3 << false << "" << "(136, 23) 364x273; (520, 23) 364x273; (136, 314) 364x273";
    // The fifteen small tiles build up from the bottom in rows of seven, seven and one. Three rows
    // of 120 reach from 730 up to 370, and the centre ends at 365. The inset is 120 by 90, a
    // quarter of the 480 wide centre.
    QTest::newRow("PIP: 16 others and own in 1280 by 730")
        << "PIP" << QList<double>{1280, 730, 0, 0, 5, 5} << 16 << true << ""
        << "(400, 5) 480x360; (80, 610) 160x120; (240, 610) 160x120; (400, 610) 160x120; (560, 610) 160x120; "
           "(720, 610) 160x120; (880, 610) 160x120; (1040, 610) 160x120; (80, 490) 160x120; (240, 490) 160x120; "
           "(400, 490) 160x120; (560, 490) 160x120; (720, 490) 160x120; (880, 490) 160x120; (1040, 490) 160x120; "
           "(80, 370) 160x120; (400, 25) 120x90";
    QTest::newRow("PIP with only the own video: no centre, the corner, a quarter wide")
        << "PIP" << standard << 0 << true << "" << "(100, 5) 200x150";
    // The own video named as the centre is the centre, with no inset of it.
    QTest::newRow("PIP with the own video as centre")
        << "PIP" << standard << 1 << true << "own" << "(420, 490) 160x120; (180, 5) 640x480";
    // p1 is listed first but is the small tile here, since the name passed to setMode() decides
    // the centre and not the order of adding.
    QTest::newRow("PIP with a named centre")
        << "PIP" << standard << 2 << false << "p2" << "(420, 490) 160x120; (180, 5) 640x480";
}

void tst_VideoLayoutStyles::edgeCases()
{
    QFETCH(QString, style);
    QFETCH(QList<double>, container);
    QFETCH(int, videos);
    QFETCH(bool, own);
    QFETCH(QString, centre);
    QFETCH(QString, expected);
    // The indexes follow the order given at the container column, so a row must supply all six
    // numbers.
    LayoutRig rig(container[0], container[1], container[2], container[3], container[4], container[5]);
    rig.addVideos(videos, own);
    QVERIFY(rig.engine->setMode(style, true, centre));
    QCOMPARE(rig.layout(), expected);
}

void tst_VideoLayoutStyles::tileSlotsHalveUntilAllFit()
{
    // Twelve videos in 800 by 450: 320x240 and then 160x120, five to a row.
    LayoutRig rig(800, 450);
    // At 320 by 240 only two slots fit in the 800 by 440 inside the margins. At 160 by 120 there
    // are five columns and three rows, fifteen slots, so the halving stops there.
    rig.addVideos(12);
    rig.engine->refresh();
    QCOMPARE(rig.engine->defaultTileWidth(), 160.0);
    QCOMPARE(rig.engine->defaultTileHeight(), 120.0);
    QCOMPARE(rig.rect(*rig.box("p5")), QStringLiteral("(640, 5) 160x120"));
    QCOMPARE(rig.rect(*rig.box("p6")), QStringLiteral("(0, 125) 160x120"));
    QCOMPARE(rig.rect(*rig.box("p12")), QStringLiteral("(160, 245) 160x120"));
    // The width stops at 80: 320 by 240 ends at 80 by 60, and what does not
    // fit piles up at the lower-right corner inside the margins.
    rig.addVideos(200);
    rig.engine->refresh();
    QCOMPARE(rig.engine->defaultTileWidth(), 80.0);
    const auto &tileSlots = rig.engine->tileSlots();
    // A failing QCOMPARE leaves the test function, so the indexes 69 and 70 below are read only
    // when the list is long enough.
    QCOMPARE(tileSlots.size(), 200);
    // At 80 by 60 there are ten columns and seven rows (420 of 440), so index 69 is the last real
    // slot. From 70 on the slots share the corner at 800 - 80 = 720 and 445 - 60 = 385.
    QVERIFY(!tileSlots[69].lowerRight);
    QVERIFY(tileSlots[70].lowerRight);
    QCOMPARE(rig.rect(*rig.box("p100")), QStringLiteral("(720, 385) 80x60"));
    // 200 by 150 can end at 50 by 37.5.
    rig.engine->setDefaultSize(200, 150);
    QCOMPARE(rig.engine->defaultTileWidth(), 50.0);
    QCOMPARE(rig.engine->defaultTileHeight(), 37.5);
}

void tst_VideoLayoutStyles::touchedVideoKeepsItsPlaceAndDoesNotCount()
{
    LayoutRig rig;
    rig.addVideos(3);
    // Odd values that no style would produce, set before the touch, so that any later move by the
    // engine shows.
    rig.box("p2")->setTilePosition(7, 8);
    rig.box("p2")->setTileSize(10, 20);
    rig.engine->touchVideo(QStringLiteral("p2")); // a refresh, in "Tile"
    QVERIFY(rig.engine->isTouched(QStringLiteral("p2")));
    QVERIFY(!rig.engine->isTouched(QStringLiteral("nobody")));
    QVERIFY(rig.engine->setMode(QStringLiteral("Horizontal"), true));
    // Only p1 and p3 share the width, 500 each, as if p2 were not there. After unTouchAll() the
    // three-video layout returns without a refresh().
    QCOMPARE(rig.layout(), QStringLiteral("(0, 117.5) 500x375; (7, 8) 10x20; (500, 117.5) 500x375"));
    rig.engine->unTouchAll();
    QCOMPARE(rig.layout(), QStringLiteral("(0, 180.5) 332x249; (332, 180.5) 332x249; (664, 180.5) 332x249"));
}

void tst_VideoLayoutStyles::pipFindsANewCentreWhenItsVideoLeaves()
{
    LayoutRig rig;
    rig.addVideos(3, true);
    QVERIFY(rig.engine->setMode(QStringLiteral("PIP"), true, QStringLiteral("p2")));
    QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p2"));
    rig.engine->removeVideo(QStringLiteral("p2"));
    QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p2")); // kept until the next layout
    rig.engine->refresh();
    QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p1"));
    // A touched centre is replaced too, never by the own video.
    rig.engine->touchVideo(QStringLiteral("p1"));
    // p2 has left, p1 is touched and the own video is passed over, which leaves p3. touchVideo()
    // lays out again by itself, so no refresh() is needed.
    QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p3"));
}

void tst_VideoLayoutStyles::everyPlacedTileLiesInsideTheContainer_data()
{
    QTest::addColumn<QString>("style");
    // A style added to layoutStyles() gets its row here without a change to the test.
    for (const QString &style : VideoLayoutManagerMobile::layoutStyles())
        QTest::newRow(qPrintable(style)) << style;
}

void tst_VideoLayoutStyles::everyPlacedTileLiesInsideTheContainer()
{
    // Landscape containers of several shapes, with margins, 1 to 40 videos
    // and the own video: a tile is inside the container or parked.
    QFETCH(QString, style);
    const QList<QList<double>> containers{{1000, 610, 0, 0, 5, 5}, {1280, 730, 13, 7, 5, 5}, {640, 360, 37, 11, 3, 9},
                                          {320, 240, 0, 0, 0, 0}, {1920, 400, 5, 5, 5, 5}};
    for (const QList<double> &c : containers) {
        for (int n : {1, 2, 3, 4, 5, 7, 9, 16, 40}) {
            // A new rig for each count, so no centre, slot size or tile position carries over from
            // the one before.
            LayoutRig rig(c[0], c[1], c[2], c[3], c[4], c[5]);
            rig.engine->setPadding(4, 6);
            rig.addVideos(n, true);
            QVERIFY(rig.engine->setMode(style, true));
            for (const auto &[id, b] : rig.boxes) {
                if (LayoutRig::rect(*b) == QLatin1String("parked"))
                    continue;
                // The bounds are the container's edges and not the margins, because the PIP row
                // may run through the bottom margin, as in the worked examples.
                const bool inside = b->tileX() >= 0 && b->tileY() >= 0 && b->tileX() + b->tileWidth() <= c[0] &&
                                    b->tileY() + b->tileHeight() <= c[1] && b->tileWidth() >= 0 && b->tileHeight() >= 0;
                QVERIFY2(inside, qPrintable(QStringLiteral("%1 of %2 in %3x%4: %5")
                                                .arg(id).arg(n).arg(c[0]).arg(c[1]).arg(LayoutRig::rect(*b))));
            }
        }
    }
}

void tst_VideoLayoutStyles::noLayoutWithoutPositiveSizes_data()
{
    QTest::addColumn<QString>("style");
    for (const QString &style : VideoLayoutManagerMobile::layoutStyles())
        QTest::newRow(qPrintable(style)) << style;
}

void tst_VideoLayoutStyles::noLayoutWithoutPositiveSizes()
{
    // A container with no height, then a profile with a zero side: the tiles
    // stay where they were, and the layout comes once both are positive.
    QFETCH(QString, style);
    LayoutRig rig(1000, 0);
    rig.addVideos(3, true);
    // setMode() accepts the style even though nothing can be laid out yet; the boxes keep their
    // starting rectangle.
    QVERIFY(rig.engine->setMode(style, true));
    for (const auto &[id, b] : rig.boxes)
        QCOMPARE(LayoutRig::rect(*b), QStringLiteral("(0, 0) 320x240"));
    // The second obstacle is set before the first is lifted. When the container gets its height,
    // the zero profile height alone must keep the layout count at 0.
    rig.engine->setDefaultVideoProfile(amf::Value::record({{QStringLiteral("VProfile_Width"), 320.0},
                                                           {QStringLiteral("VProfile_Height"), 0.0}}));
    rig.area.setSize(1000, 610);
    QCOMPARE(rig.engine->layoutsRun(), 0);
    // An empty value takes the zero height away again. The count below covers this call and
    // refresh() together, so exactly one layout may come from the two.
    rig.engine->setDefaultVideoProfile(amf::Value());
    rig.engine->refresh();
    QCOMPARE(rig.engine->layoutsRun(), 1);
}

// Runs on a QCoreApplication, so nothing in this test may create a widget or a window.
QTEST_GUILESS_MAIN(tst_VideoLayoutStyles)
#include "tst_VideoLayoutStyles.moc"
