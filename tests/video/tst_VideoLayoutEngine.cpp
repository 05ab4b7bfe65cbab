// The layout engine around the styles: the ratio text, the videos it holds
// and their order, the refresh and its effects on the virtual clock, and
// hostile sequences of calls.
#include "LayoutRig.h"

#include <QTest>

// No fixture is shared: a test that needs an engine builds its own LayoutRig, so clock, counters
// and tiles start afresh and the tests may run in any order.
class tst_VideoLayoutEngine : public QObject {
    Q_OBJECT
private slots:
    void ratioText_data();
    void ratioText();
    void aspectRatioFromTheProfile_data();
    void aspectRatioFromTheProfile();
    void addingTheSameIdTwiceKeepsTheFirstTile();
    void addOrderContinuesAfterRemoveAll();
    void removedVideoLeavesTheOthersInPlace();
    void alphaOrderInsertsByLoweredName();
    void customOrderShowsOnlyItsVideos();
    void unknownNamesAreRefused();
    void setModeWithoutRefreshMovesNothing();
    void effectsFoldABurstIntoOneLayout();
    void effectsAnimateMovesAndJumpParks();
    void removingFromMoreThanSixteenStopsEffects_data();
    void removingFromMoreThanSixteenStopsEffects();
    void containerResizeLaysOutAgain();
    void addingInTileClaimsASlot();
    void hostileSequences();
    void adjustedDimensionsWithClamps_data();
    void adjustedDimensionsWithClamps();
};

void tst_VideoLayoutEngine::ratioText_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<QString>("ratio");
    // Euclid's rule: 320 mod 240 = 80 and 240 mod 80 = 0, so both sides are divided by 80.
    QTest::newRow("320x240") << 320.0 << 240.0 << "4:3";
    // The larger side comes first, so the text does not tell an upright picture from a wide one.
    QTest::newRow("240x320, larger first") << 240.0 << 320.0 << "4:3";
    QTest::newRow("640x360") << 640.0 << 360.0 << "16:9";
    QTest::newRow("1280x720") << 1280.0 << 720.0 << "16:9";
    QTest::newRow("176x144") << 176.0 << 144.0 << "11:9";
    QTest::newRow("square") << 50.0 << 50.0 << "1:1";
    // The common divisor of 320 and 0 is 320, which gives 1:0. With two zero sides the divisor is
    // 0 as well, and the next row requires "0:0" instead of a division by zero.
    QTest::newRow("a zero side") << 320.0 << 0.0 << "1:0";
    QTest::newRow("two zero sides") << 0.0 << 0.0 << "0:0";
    // The remainders run 80.5, 79, 1.5, 1, 0.5, 0, so the divisor is 0.5 and the sides become 641
    // and 480. In the next row it sinks to 2 to the power -44, which turns 200 into
    // 3518437208883200.
    QTest::newRow("reals: a half") << 320.5 << 240.0 << "641:480";
    // Euclid's rule on the binary fraction that 800 / 3 is stored as.
    QTest::newRow("reals: 266.67 by 200") << 800.0 / 3 << 200.0 << "4691249611844267:3518437208883200";
    // A side that is not a number counts like a side of 0. NaN must not enter the remainder loop,
    // where a comparison with 0 would not end it.
    QTest::newRow("not a number") << std::nan("") << 240.0 << "1:0";
}

void tst_VideoLayoutEngine::ratioText()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(QString, ratio);
    QCOMPARE(VideoLayoutManagerMobile::getRatioFromDimensions(w, h), ratio);
}

void tst_VideoLayoutEngine::aspectRatioFromTheProfile_data()
{
    QTest::addColumn<amf::Value>("profile");
    QTest::addColumn<QString>("ratio");
    QTest::newRow("no profile: the user-entered size") << amf::Value() << "4:3";
    QTest::newRow("an empty record") << amf::Value::record({}) << "4:3";
    QTest::newRow("1280 by 720") << amf::Value::record({{QStringLiteral("VProfile_Width"), 1280.0},
                                                         {QStringLiteral("VProfile_Height"), 720.0}})
                                 << "16:9";
    QTest::newRow("numbers as texts") << amf::Value::record({{QStringLiteral("VProfile_Width"), QStringLiteral("176")},
                                                              {QStringLiteral("VProfile_Height"), QStringLiteral("144")}})
                                      << "11:9";
    // Each missing side is filled in by itself. The user-entered size is 320 by 240 here, so 1280
    // by 240 divided by 80 gives 16:3.
    QTest::newRow("no height: the user-entered one")
        << amf::Value::record({{QStringLiteral("VProfile_Width"), 1280.0}}) << "16:3";
}

void tst_VideoLayoutEngine::aspectRatioFromTheProfile()
{
    QFETCH(amf::Value, profile);
    QFETCH(QString, ratio);
    LayoutRig rig;
    rig.engine->setDefaultVideoProfile(profile);
    QCOMPARE(rig.engine->aspectRatio(), ratio);
    // The engine keeps the ratio as a text and as two numbers. Taking the expected text apart
    // checks that the two forms agree after the profile was set.
    const auto [a, b] = VideoLayoutManagerMobile::ratioParts(ratio);
    QCOMPARE(rig.engine->aspectRatioWidth(), a);
    QCOMPARE(rig.engine->aspectRatioHeight(), b);
}

void tst_VideoLayoutEngine::addingTheSameIdTwiceKeepsTheFirstTile()
{
    LayoutRig rig;
    QVERIFY(rig.add(QStringLiteral("p1"), false, 0, true));
    LayoutBox other;
    QVERIFY(!rig.engine->addVideo(QStringLiteral("p1"), QStringLiteral("again"), &other));
    QCOMPARE(rig.engine->displayOrder(), QStringList{QStringLiteral("p1")});
    // The refused tile must not be touched: it still has the position and size it was constructed
    // with.
    QCOMPARE(rig.rect(other), QStringLiteral("(0, 0) 320x240"));
    rig.engine->refresh();
    QCOMPARE(rig.layout(), QStringLiteral("(0, 5) 320x240"));
}

void tst_VideoLayoutEngine::addOrderContinuesAfterRemoveAll()
{
    LayoutRig rig;
    rig.addVideos(2, true);
    QCOMPARE(rig.engine->addOrderOf(QStringLiteral("p1")), 1);
    QCOMPARE(rig.engine->clientVidID(), QStringLiteral("own"));
    QVERIFY(rig.engine->setMode(QStringLiteral("PIP"), true));
    rig.engine->removeAll();
    QCOMPARE(rig.engine->clientVidID(), QString());
    // The centre id outlives its video, so a layout that uses a centre may meet an id that is not
    // held.
    QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p1")); // kept
    QVERIFY(rig.engine->displayOrder().isEmpty());
    QVERIFY(rig.add(QStringLiteral("p1")));
    // Own, p1 and p2 used the numbers 1 to 3. The counter is not reset by removeAll(), so p1 comes
    // back as 4 and a number is not used twice.
    QCOMPARE(rig.engine->addOrderOf(QStringLiteral("p1")), 4);
}

void tst_VideoLayoutEngine::removedVideoLeavesTheOthersInPlace()
{
    LayoutRig rig;
    QVERIFY(rig.engine->setMode(QStringLiteral("Horizontal"), false));
    rig.addVideos(3);
    rig.engine->refresh();
    const QString before = rig.rect(*rig.box("p3"));
    rig.engine->removeVideo(QStringLiteral("p2"));
    // Removing only takes the video out of the engine's list. The remaining tiles close the gap at
    // the next refresh.
    QCOMPARE(rig.rect(*rig.box("p3")), before);
    rig.engine->refresh();
    // Two tiles share the width of 1000, so each is 500 wide and 375 high at 4:3. The height is
    // centred in the 600 below a margin of 5: 5 + (600 - 375) / 2 = 117.5.
    QCOMPARE(rig.rect(*rig.box("p3")), QStringLiteral("(500, 117.5) 500x375"));
    // The removed tile is the screen's: left where it was.
    QCOMPARE(rig.rect(*rig.box("p2")), QStringLiteral("(332, 180.5) 332x249"));
}

void tst_VideoLayoutEngine::alphaOrderInsertsByLoweredName()
{
    LayoutRig rig;
    QVERIFY(rig.engine->setOrder(QStringLiteral("alpha"), false));
    // Declared after the rig, so these tiles are destroyed while the engine still lists them. The
    // engine has to bear that, as hostileSequences() tests on purpose.
    LayoutBox a, g, b, a2;
    rig.engine->addVideo(QStringLiteral("u-a"), QStringLiteral("Alpha"), &a, false);
    rig.engine->addVideo(QStringLiteral("u-g"), QStringLiteral("gamma"), &g, false);
    rig.engine->addVideo(QStringLiteral("u-b"), QStringLiteral("Beta"), &b, false);
    rig.engine->addVideo(QStringLiteral("u-a2"), QStringLiteral("alpha"), &a2, false);
    // Lowered, the names are alpha, gamma, beta and alpha. The last one equals the first and is
    // inserted behind it, so equal names stay in the order in which they were added.
    QCOMPARE(rig.engine->displayOrder(), (QStringList{"u-a", "u-a2", "u-b", "u-g"}));
    // Back to the order of addition, and sorted again: equal names keep it.
    QVERIFY(rig.engine->setOrder(QStringLiteral("conn"), false));
    QCOMPARE(rig.engine->displayOrder(), (QStringList{"u-a", "u-g", "u-b", "u-a2"}));
    QVERIFY(rig.engine->setOrder(QStringLiteral("alpha"), false));
    QCOMPARE(rig.engine->displayOrder(), (QStringList{"u-a", "u-a2", "u-b", "u-g"}));
}

void tst_VideoLayoutEngine::customOrderShowsOnlyItsVideos()
{
    LayoutRig rig;
    rig.addVideos(3);
    // An entry of a custom order is a record whose "data" field holds the video's id.
    const auto entry = [](const char *id) { return amf::Value::record({{QStringLiteral("data"), QString::fromLatin1(id)}}); };
    // An id not held and a repeat are left out.
    QVERIFY(rig.engine->setOrder(QStringLiteral("cust"), true, QList<amf::Value>{entry("p3"), entry("gone"), entry("p1"), entry("p3")}));
    // Traced: p3 is taken, "gone" is not held, p1 is taken, and the second p3 is a repeat. p2 was
    // not named, so it stays held by the engine but its tile is hidden.
    QCOMPARE(rig.engine->displayOrder(), (QStringList{"p3", "p1"}));
    QVERIFY(rig.engine->vidsHidden());
    QVERIFY(rig.box("p3")->tileVisible());
    QVERIFY(rig.box("p1")->tileVisible());
    QVERIFY(!rig.box("p2")->tileVisible());
    QCOMPARE(rig.layout(), QStringLiteral("(0, 5) 320x240; (320, 5) 320x240"));
    // An empty custom list changes nothing; "conn" shows every tile again.
    QVERIFY(rig.engine->setOrder(QStringLiteral("cust"), false, QList<amf::Value>{}));
    // Accepting an empty list without effect means it cannot be used to hide every video.
    QCOMPARE(rig.engine->displayOrder(), (QStringList{"p3", "p1"}));
    QVERIFY(rig.engine->setOrder(QStringLiteral("conn"), false));
    QCOMPARE(rig.engine->displayOrder(), (QStringList{"p1", "p2", "p3"}));
    QVERIFY(!rig.engine->vidsHidden());
    QVERIFY(rig.box("p2")->tileVisible());
}

void tst_VideoLayoutEngine::unknownNamesAreRefused()
{
    LayoutRig rig;
    rig.addVideos(2);
    QVERIFY(rig.engine->setMode(QStringLiteral("PIP"), false, QStringLiteral("p2")));
    // Style names are matched exactly, case and spaces included. The call also passes a new centre
    // and asks for a refresh, so a refusal has to come before either of these takes effect.
    QVERIFY(!rig.engine->setMode(QStringLiteral("pip"), true, QStringLiteral("p1")));
    QVERIFY(!rig.engine->setMode(QStringLiteral("Tile "), true));
    QCOMPARE(rig.engine->getMode(), QStringLiteral("PIP"));
    QCOMPARE(rig.engine->centerVidID(), QStringLiteral("p2"));
    QVERIFY(!rig.engine->setOrder(QStringLiteral("Alpha"), true));
    QCOMPARE(rig.engine->getOrder(), QStringLiteral("conn"));
    // The one accepted call passed false for the refresh, so any layout counted here would come
    // from a refused call.
    QCOMPARE(rig.engine->layoutsRun(), 0);
}

void tst_VideoLayoutEngine::setModeWithoutRefreshMovesNothing()
{
    LayoutRig rig;
    rig.addVideos(3);
    rig.engine->refresh();
    const QString tiled = rig.layout();
    QVERIFY(rig.engine->setMode(QStringLiteral("Grid"), false));
    QCOMPARE(rig.layout(), tiled);
    rig.engine->refresh();
    // Three videos fill a grid of two columns. The second starts 20 to the right of the first (136
    // + 364 + 20 = 520), and the third begins the next row at the same left edge, 18 lower (23 +
    // 273 + 18 = 314).
    QCOMPARE(rig.layout(), QStringLiteral("(136, 23) 364x273; (520, 23) 364x273; (136, 314) 364x273"));
}

void tst_VideoLayoutEngine::effectsFoldABurstIntoOneLayout()
{
    LayoutRig rig;
    rig.addVideos(2);
    rig.engine->setUseEffects(true);
    rig.engine->refresh();
    rig.clock.advance(100);
    rig.engine->refresh();
    rig.clock.advance(100);
    rig.engine->refresh();
    rig.clock.advance(299);
    // Each refresh starts the wait of 300 again. The last one came at 200, so nothing has run at
    // 499, and the single layout follows at 500.
    QCOMPARE(rig.engine->layoutsRun(), 0);
    rig.clock.advance(1);
    QCOMPARE(rig.engine->layoutsRun(), 1);
    rig.clock.advance(2000);
    QCOMPARE(rig.engine->layoutsRun(), 1);
}

void tst_VideoLayoutEngine::effectsAnimateMovesAndJumpParks()
{
    LayoutRig rig;
    QVERIFY(rig.engine->setMode(QStringLiteral("Expanded Grid"), false));
    rig.addVideos(3);
    rig.box("p1")->setTilePosition(100, 5);
    rig.box("p3")->setTilePosition(100, 5);
    rig.engine->setUseEffects(true);
    rig.engine->refresh();
    rig.clock.advance(300); // the folded refresh
    // The third is parked: its size animates, its position jumps to (-w, -h)
    // of the size it is going to.
    QCOMPARE(rig.box("p3")->tileX(), -496.0);
    QCOMPARE(rig.box("p3")->tileY(), -372.0);
    // The layout has just run and no animation frame has passed, so the width is still the old 320
    // although the parked position already uses the new 496.
    QCOMPARE(rig.box("p3")->tileWidth(), 320.0);
    rig.clock.advance(208); // 13 frames: past half of the 400 ms
    const double x = rig.box("p1")->tileX(), w = rig.box("p1")->tileWidth();
    QVERIFY2(x < 100 && x > 0, qPrintable(QString::number(x)));
    QVERIFY2(w > 320 && w < 496, qPrintable(QString::number(w)));
    // Together with the 208 before, 408 have passed, more than the 400 of the animation, so the
    // tiles stand exactly on their targets.
    rig.clock.advance(200);
    // The second tile starts 6 after the first, 496 + 6 = 502. Both are centred in the height: 5 +
    // (600 - 372) / 2 = 119.
    QCOMPARE(rig.layout(), QStringLiteral("(0, 119) 496x372; (502, 119) 496x372; parked"));
    QCOMPARE(rig.engine->animator().runningCount(), 0);
    // Effects off: a layout lands at once and stops what still runs.
    rig.box("p2")->setTilePosition(0, 0);
    rig.engine->refresh();
    rig.clock.advance(300);
    // Three more frames after the folded refresh leave p2 in the middle of its way, so the layout
    // without effects has a running animation to stop.
    rig.clock.advance(48);
    rig.engine->setUseEffects(false);
    rig.engine->refresh();
    QCOMPARE(rig.rect(*rig.box("p2")), QStringLiteral("(502, 119) 496x372"));
    // An animation that was only overtaken and not stopped would go on writing positions now and
    // pull the tile off its target.
    rig.clock.advance(1000);
    QCOMPARE(rig.rect(*rig.box("p2")), QStringLiteral("(502, 119) 496x372"));
}

void tst_VideoLayoutEngine::removingFromMoreThanSixteenStopsEffects_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("effectsAfter");
    // The number held before the removal decides. With 17 held the effects go off although 16
    // remain, and with 16 held they stay on.
    QTest::newRow("17 held") << 17 << false;
    QTest::newRow("16 held") << 16 << true;
}

void tst_VideoLayoutEngine::removingFromMoreThanSixteenStopsEffects()
{
    QFETCH(int, held);
    QFETCH(bool, effectsAfter);
    LayoutRig rig;
    rig.addVideos(held);
    rig.engine->setUseEffects(true);
    rig.engine->removeVideo(QStringLiteral("p1"));
    QCOMPARE(rig.engine->showEffects(), effectsAfter);
    // removeAll() follows the same rule. It needs a second rig, because the first has already lost
    // a video and perhaps its effects.
    LayoutRig all;
    all.addVideos(held);
    all.engine->setUseEffects(true);
    all.engine->removeAll();
    QCOMPARE(all.engine->showEffects(), effectsAfter);
}

void tst_VideoLayoutEngine::containerResizeLaysOutAgain()
{
    LayoutRig rig;
    QVERIFY(rig.engine->setMode(QStringLiteral("Horizontal"), false));
    rig.addVideos(1);
    rig.area.setSize(500, 410);
    // Resizing the area lays out without a call to refresh(). Of the new size 500 by 400 is
    // usable, and the tile is centred in it: (500 - 249) / 2 = 125.5 and 5 + (400 - 187) / 2 =
    // 111.5.
    QCOMPARE(rig.layout(), QStringLiteral("(125.5, 111.5) 249x187"));
    rig.engine->removeResizeListener();
    rig.area.setSize(1000, 610);
    // The count is still the 1 from the first resize. While the listener is removed a new size is
    // not noticed, and adding the listener again makes only later changes count.
    QCOMPARE(rig.engine->layoutsRun(), 1);
    rig.engine->addResizeListener();
    rig.area.setSize(1000, 600);
    QCOMPARE(rig.engine->layoutsRun(), 2);
    rig.engine->destroy();
    rig.area.setSize(900, 600);
    // destroy() also ends the listening, so the area may go on changing after the engine has been
    // shut down.
    QCOMPARE(rig.engine->layoutsRun(), 2);
}

void tst_VideoLayoutEngine::addingInTileClaimsASlot()
{
    LayoutRig rig;
    QVERIFY(rig.add(QStringLiteral("p1"), false, 0, true));
    QVERIFY(rig.add(QStringLiteral("p2"), false, 0, true));
    // In this style a newly added tile is given the next free slot directly, 320 further to the
    // right, and the tiles already placed are not moved.
    QCOMPARE(rig.layout(), QStringLiteral("(0, 5) 320x240; (320, 5) 320x240"));
    QCOMPARE(rig.engine->layoutsRun(), 0); // no refresh follows
    // With effects: from the top-left corner inside the margins, animated.
    rig.engine->setUseEffects(true);
    QVERIFY(rig.add(QStringLiteral("p3"), false, 0, true));
    QCOMPARE(rig.rect(*rig.box("p3")), QStringLiteral("(0, 5) 320x240"));
    // The move takes 400 and is not preceded by the wait of 300 that a refresh has, because the
    // tile is animated directly to its slot at 640.
    rig.clock.advance(400);
    QCOMPARE(rig.rect(*rig.box("p3")), QStringLiteral("(640, 5) 320x240"));
    // In other styles a positioned tile asks for a layout.
    QVERIFY(rig.engine->setMode(QStringLiteral("Fit"), false));
    // Effects have to be off here: with them the layout would wait for the clock, and the count
    // below would still be 0.
    rig.engine->setUseEffects(false);
    QVERIFY(rig.add(QStringLiteral("p4"), false, 0, true));
    QCOMPARE(rig.engine->layoutsRun(), 1);
}

void tst_VideoLayoutEngine::hostileSequences()
{
    // 200 adds and removes in one turn, ids repeated, tiles deleted before
    // they leave the engine: nothing crashes and every placed tile is inside.
    for (const QString &style : VideoLayoutManagerMobile::layoutStyles()) {
        LayoutRig rig;
        QVERIFY(rig.engine->setMode(style, false));
        rig.engine->setUseEffects(true);
        std::vector<std::unique_ptr<LayoutBox>> spare;
        for (int i = 0; i < 200; ++i) {
            // From i = 150 on the ids p0 to p49 come round again. Those removed meanwhile, such as
            // p0, are added afresh, while those still held, such as p2, must be refused.
            const QString id = QStringLiteral("p%1").arg(i % 150);
            // The test owns every tile, also those whose adding is refused, so the engine is given
            // a pointer that stays valid until the resets below.
            spare.push_back(std::make_unique<LayoutBox>());
            rig.engine->addVideo(id, id, spare.back().get(), true, i == 7);
            if (i % 3 == 0)
                rig.engine->removeVideo(QStringLiteral("p%1").arg(i / 2));
            // At i = 0 the video p0 was removed one statement earlier, so touchVideo() is also
            // called with an id that is not held.
            if (i % 50 == 0)
                rig.engine->touchVideo(id);
        }
        // Some tiles go before the engine hears of it.
        for (size_t i = 0; i < spare.size(); i += 5)
            spare[i].reset();
        rig.engine->setUseEffects(false);
        rig.engine->refresh();
        // Lets a refresh still waiting from the adds, and any animation, run out, so that a late
        // write to a deleted or already placed tile would show itself here.
        rig.clock.advance(1000);
        for (const auto &b : spare) {
            if (!b || LayoutRig::rect(*b) == QLatin1String("parked"))
                continue;
            // The bounds are those of the whole area, 1000 by 610. That is the 600 of usable
            // height plus a margin of 5 above and below.
            QVERIFY2(b->tileX() >= 0 && b->tileY() >= 0 && b->tileX() + b->tileWidth() <= 1000 &&
                         b->tileY() + b->tileHeight() <= 610,
                     qPrintable(style + QLatin1Char(' ') + LayoutRig::rect(*b)));
        }
        // The list still contains tiles that were deleted, so removeAll() must not touch them, and
        // the refresh after it has to manage with no videos.
        rig.engine->removeAll();
        rig.engine->refresh();
    }
}

void tst_VideoLayoutEngine::adjustedDimensionsWithClamps_data()
{
    QTest::addColumn<QSizeF>("given");
    QTest::addColumn<bool>("clamps");
    QTest::addColumn<QString>("result");
    // The lower clamp raises the size to 80 x 60. Without it the width of 50 stays and the height
    // follows from the ratio, 50 x 3 / 4 = 37.5, cut to 37.
    QTest::newRow("small, clamped up") << QSizeF(50, 40) << true << "80x60";
    QTest::newRow("small, no clamps") << QSizeF(50, 40) << false << "50x37";
    // 2000 x 1000 is first cut to the area, 1000 x 600, and then brought to 4:3 by its height: 600
    // x 4 / 3 = 800. Both sides were too large, so both flags are set.
    QTest::newRow("large: cut to the area, then the ratio") << QSizeF(2000, 1000) << true << "800x600 exceeded both";
    // The flags compare the given size with the area. The width also shrinks, from 900 to 800, but
    // only for the ratio, so it does not count as exceeded.
    QTest::newRow("just the height exceeded") << QSizeF(900, 700) << false << "800x600 exceeded height";
}

void tst_VideoLayoutEngine::adjustedDimensionsWithClamps()
{
    QFETCH(QSizeF, given);
    QFETCH(bool, clamps);
    QFETCH(QString, result);
    LayoutRig rig; // W 1000, H 600, 4:3
    const auto d = rig.engine->getAdjustedDimensions(given.width(), given.height(), clamps, clamps);
    QString text = LayoutRig::num(d.width) + QLatin1Char('x') + LayoutRig::num(d.height);
    // The two flags are added to the size as words, so one comparison covers all four values, and
    // a flag set by mistake shows in the failure text.
    if (d.widthExceeded || d.heightExceeded)
        text += d.widthExceeded && d.heightExceeded ? QStringLiteral(" exceeded both")
                : d.widthExceeded                   ? QStringLiteral(" exceeded width")
                                                    : QStringLiteral(" exceeded height");
    QCOMPARE(text, result);
}

// Runs with a core application and no window system, so the engine and the boxes used here must
// not need widgets.
QTEST_GUILESS_MAIN(tst_VideoLayoutEngine)
#include "tst_VideoLayoutEngine.moc"
