// The video tile: the fitting of the video to the stream's ratio, the name
// label's display times on the virtual clock, the audio style, the tap and
// its bubbling event, and pictures of every size.
#include "FakeVideo.h"
#include "clock/Clock.h"
#include "video/TileContainer.h"
#include "video/UserVideoEvent.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/VideoSurface.h"

#include <QLabel>
#include <QTest>

namespace {
// Test fixture: one named tile on a shown stage, with a virtual clock installed as the global one,
// so that display times pass only when a test advances it. The constructor leaves the tile built
// and its name display just started at clock time 0; tests count their milliseconds from there.
// The clock is declared first and so outlives the stage and the tile.
struct TileRig {
    clk::VirtualClock clock;
    TileContainer stage;
    UserVideoMobile *tile = nullptr;

    explicit TileRig(bool autoHide = true, const QString &name = QStringLiteral("Walt Witness"))
    {
        // Installed before the tile is created and parented, so that the timers these steps start
        // run on the virtual clock.
        clk::Clock::install(&clock);
        stage.resize(1000, 610);
        stage.show();
        tile = new UserVideoMobile;
        tile->userID = QStringLiteral("d-2");
        tile->autoHideUserName = autoHide;
        tile->setUserName(name);
        tile->setParent(&stage); // added: the name shows
        tile->show();
        clock.runDue(); // built: the name shows again
    }
    ~TileRig()
    {
        // The tile goes while the clock is still installed. Deleting it also takes it out of the
        // stage's children, so the stage won't delete it a second time.
        delete tile;
        clk::Clock::install(nullptr);
    }
    // isHidden reports the label's own state, whatever its parents show; without a label the
    // answer is false.
    bool labelShown() const { return tile->nameLabel() && !tile->nameLabel()->isHidden(); }
};

// Writes a rectangle with two decimals, so that thirds such as 266.666... can be compared as exact
// text.
QString rectText(const QRectF &r)
{
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    return QStringLiteral("(%1, %2) %3x%4").arg(n(r.x()), n(r.y()), n(r.width()), n(r.height()));
}
} // namespace

class tst_UserVideoMobile : public QObject {
    Q_OBJECT
private slots:
    void fitsTheVideoToTheStreamRatio_data();
    void fitsTheVideoToTheStreamRatio();
    void autoHiddenNameShowsForThreeSeconds();
    void keptNameIsCutToOneLine();
    void tapRestartsARunningDisplayOrShowsBriefly_data();
    void tapRestartsARunningDisplayOrShowsBriefly();
    void audioStyleSurvivesNewLabels();
    void tapAnnouncesTheUserIdUpTheParents();
    void attachedVideoReplacesThePictureAtOnce();
    void picturesOfAnySize();
    void pipKeepsTheOwnVideoBelowAKeptName();
};

void tst_UserVideoMobile::fitsTheVideoToTheStreamRatio_data()
{
    QTest::addColumn<QSizeF>("tile");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("video");
    // The width limits here: 320 * 9 / 16 = 180 high, and the 60 left over are split into 30 above
    // and 30 below.
    QTest::newRow("320x240 with 16:9") << QSizeF(320, 240) << "16:9" << "(0.00, 30.00) 320.00x180.00";
    // The height limits here: 200 * 4 / 3 = 266.67 wide, leaving 66.67 on each side.
    QTest::newRow("400x200 with 4:3") << QSizeF(400, 200) << "4:3" << "(66.67, 0.00) 266.67x200.00";
    QTest::newRow("the same shape") << QSizeF(320, 240) << "4:3" << "(0.00, 0.00) 320.00x240.00";
    // By the tile's real shape: an upright tile is narrower than the stream.
    QTest::newRow("180x320 upright with 4:3") << QSizeF(180, 320) << "4:3" << "(0.00, 92.50) 180.00x135.00";
    // Sizes aren't rounded to whole pixels: 141 * 3 / 4 = 105.75, and half of the remaining 0.25
    // is 0.125, printed as 0.13.
    QTest::newRow("fractional tile") << QSizeF(141, 106) << "4:3" << "(0.00, 0.13) 141.00x105.75";
    QTest::newRow("a tile with no width") << QSizeF(0, 240) << "4:3" << "(0.00, 0.00) 0.00x0.00";
    // A zero side or unreadable text must end in an empty rectangle at the origin, not in a
    // division by zero or a leftover fit.
    QTest::newRow("a ratio with a zero side") << QSizeF(320, 240) << "1:0" << "(0.00, 0.00) 0.00x0.00";
    QTest::newRow("not a ratio") << QSizeF(320, 240) << "wide" << "(0.00, 0.00) 0.00x0.00";
}

void tst_UserVideoMobile::fitsTheVideoToTheStreamRatio()
{
    QFETCH(QSizeF, tile);
    QFETCH(QString, ratio);
    QFETCH(QString, video);
    TileRig rig;
    rig.tile->setTileSize(tile.width(), tile.height());
    rig.tile->setAspectRatio(ratio); // refits at once
    QCOMPARE(rectText(rig.tile->videoRect()), video);
    // The surface is hidden exactly when there is no area to draw the video in.
    QCOMPARE(rig.tile->surface()->isHidden(), rig.tile->videoRect().isEmpty());
}

void tst_UserVideoMobile::autoHiddenNameShowsForThreeSeconds()
{
    TileRig rig;
    QVERIFY(rig.tile->isBuilt());
    QVERIFY(rig.labelShown());
    // A name that hides itself takes no height from the layout, even while it shows.
    QCOMPARE(rig.tile->overlayHeight(), 0.0);
    // The two steps pin the limit to the millisecond: still shown at 2999, hidden at 3000.
    rig.clock.advance(2999);
    QVERIFY(rig.labelShown());
    rig.clock.advance(1);
    QVERIFY(!rig.labelShown());
    QCOMPARE(rig.tile->overlayHeight(), 0.0);
    // Re-added to change the drawing order: shown again for 3 s.
    rig.tile->setParent(nullptr);
    // Setting the parent again is enough to restart the display; no runDue is needed here, as the
    // tile is already built.
    rig.tile->setParent(&rig.stage);
    QVERIFY(rig.labelShown());
    rig.clock.advance(3000);
    QVERIFY(!rig.labelShown());
}

void tst_UserVideoMobile::keptNameIsCutToOneLine()
{
    // Long enough to wrap onto several lines in a tile 160 wide, so that the later cut to one line
    // changes the label's height.
    const QString name = QStringLiteral("Dana Defense of Counsel for the Plaintiff in the Matter Before the Court");
    TileRig rig(false, name);
    rig.tile->setTileSize(160, 120);
    // Read before the clock moves, while the full name is still shown wrapped.
    const int wrapped = rig.tile->nameLabel()->height();
    QCOMPARE(rig.tile->overlayHeight(), double(wrapped));
    rig.clock.advance(3000);
    QVERIFY(rig.labelShown());
    const int oneLine = rig.tile->nameLabel()->height();
    QVERIFY2(oneLine < wrapped, qPrintable(QStringLiteral("%1 then %2").arg(wrapped).arg(oneLine)));
    // A kept name does take height, and the overlay height follows the label down when it shrinks.
    QCOMPARE(rig.tile->overlayHeight(), double(oneLine));
    // U+2026 is the ellipsis that marks the cut.
    QVERIFY(rig.tile->nameLabel()->text().endsWith(QChar(0x2026)));
    QCOMPARE(rig.tile->nameLabel()->width(), 160);
}

void tst_UserVideoMobile::tapRestartsARunningDisplayOrShowsBriefly_data()
{
    // shownFor counts from the tap. At 1000 ms the first display is still running, so it starts
    // over and ends at 4000. At 10000 ms it ended long ago, so the tap gives only a short one,
    // until 11500.
    QTest::addColumn<int>("tapAt");
    QTest::addColumn<int>("shownFor");
    QTest::newRow("1 s after building: 3 s again") << 1000 << 3000;
    QTest::newRow("10 s after building: 1.5 s") << 10000 << 1500;
}

void tst_UserVideoMobile::tapRestartsARunningDisplayOrShowsBriefly()
{
    QFETCH(int, tapAt);
    QFETCH(int, shownFor);
    TileRig rig;
    rig.clock.advance(tapAt);
    rig.tile->tap();
    QVERIFY(rig.labelShown());
    // One millisecond before the end the label must still show; the next step must hide it.
    rig.clock.advance(shownFor - 1);
    QVERIFY(rig.labelShown());
    rig.clock.advance(1);
    QVERIFY(!rig.labelShown());
}

void tst_UserVideoMobile::audioStyleSurvivesNewLabels()
{
    // The tile is set up by hand because TileRig returns it already built, and this test needs the
    // time before it has a label.
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    TileContainer stage;
    auto *tile = new UserVideoMobile;
    tile->showGlow(); // no label yet: nothing
    tile->setUserName(QStringLiteral("Gus Guest"));
    tile->setParent(&stage);
    // The showGlow call made without a label left no trace: the style is still off.
    QCOMPARE(tile->nameStyle(), UserVideoMobile::STYLE_VOIP_OFF);
    tile->showGlow(); // sending already when the tile is added
    QCOMPARE(tile->nameLabel()->property("styleName").toString(), UserVideoMobile::STYLE_VOIP_ON);
    clock.runDue(); // built: a new label, the same style
    QCOMPARE(tile->nameLabel()->property("styleName").toString(), UserVideoMobile::STYLE_VOIP_ON);
    // This passes the 3 s display, so the tap acts on a display that has run out and must still
    // keep the style.
    clock.advance(5000);
    tile->tap();
    QCOMPARE(tile->nameLabel()->property("styleName").toString(), UserVideoMobile::STYLE_VOIP_ON);
    tile->hideGlow();
    QCOMPARE(tile->nameLabel()->property("styleName").toString(), UserVideoMobile::STYLE_VOIP_OFF);
    delete tile;
    // The clock is a local variable, so it is uninstalled before it goes out of scope.
    clk::Clock::install(nullptr);
}

void tst_UserVideoMobile::tapAnnouncesTheUserIdUpTheParents()
{
    // Listens on the stage and not on the tile, so whatever it hears has travelled up to the
    // parent. It returns false to let every event go on to its receiver.
    struct Listener : QObject {
        QStringList heard;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == UserVideoEvent::eventType()) {
                // The cast is valid only because the event type was compared first.
                auto *ev = static_cast<UserVideoEvent *>(e);
                heard << ev->type() + QLatin1Char(' ') + ev->data();
            }
            return false;
        }
    };
    TileRig rig;
    Listener listener;
    rig.stage.installEventFilter(&listener);
    rig.tile->setTileSize(320, 240);
    QTest::mouseClick(rig.tile, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(listener.heard, QStringList{QStringLiteral("WebcamSelected d-2")});
    // A press that leaves the tile is no tap.
    QTest::mousePress(rig.tile, Qt::LeftButton, {}, QPoint(100, 100));
    // (500, 500) lies outside the 320x240 tile, so the press isn't completed as a tap and the
    // count stays at 1.
    QTest::mouseRelease(rig.tile, Qt::LeftButton, {}, QPoint(500, 500));
    QCOMPARE(listener.heard.size(), 1);
}

void tst_UserVideoMobile::attachedVideoReplacesThePictureAtOnce()
{
    TileRig rig;
    rig.tile->setTileSize(320, 240);
    FakeVideo red, blue;
    red.show(FakeVideo::card({320, 240}, Qt::red));
    blue.show(FakeVideo::card({320, 240}, Qt::blue));
    rig.tile->attachVideo(&red);
    // grab() paints the tile there and then, so the centre pixel shows the attached video without
    // waiting for the event loop.
    QCOMPARE(rig.tile->grab().toImage().pixelColor(160, 120), QColor(Qt::red));
    rig.tile->attachVideo(&blue);
    QCOMPARE(rig.tile->grab().toImage().pixelColor(160, 120), QColor(Qt::blue));
    // Remembered before the tile is built, shown once it is.
    clk::Clock::install(&rig.clock);
    auto *late = new UserVideoMobile;
    late->attachVideo(&red);
    late->setParent(&rig.stage);
    late->show();
    // Until the tile is built the surface holds no video; runDue below does the building and hands
    // over the remembered one.
    QCOMPARE(late->surface()->video(), nullptr);
    rig.clock.runDue();
    QCOMPARE(late->grab().toImage().pixelColor(160, 120), QColor(Qt::red));
    delete late;
}

void tst_UserVideoMobile::picturesOfAnySize()
{
    // A 16:9 tile ratio in a 320x240 tile: the surface is 320x180 at y 30,
    // black above and below; the picture keeps its own shape inside it.
    TileRig rig;
    rig.tile->setTileSize(320, 240);
    rig.tile->setAspectRatio(QStringLiteral("16:9"));
    FakeVideo v;
    rig.tile->attachVideo(&v);
    v.show(FakeVideo::card({320, 180}, Qt::green));
    QImage shot = rig.tile->grab().toImage();
    QCOMPARE(shot.pixelColor(160, 120), QColor(Qt::green));
    // The surface ends at y 30 + 180 = 210, so y 232 lies in the black band below it.
    QCOMPARE(shot.pixelColor(160, 232), QColor(Qt::black));
    // The stream changes size mid-stream: an upright picture, re-fitted.
    v.show(FakeVideo::card({180, 320}, Qt::green));
    // In surface coordinates, hence y 0: fitted to the height of 180, the picture is 180 * 180 /
    // 320 = 101.25 wide and starts at (320 - 101.25) / 2 = 109.375.
    QCOMPARE(rectText(rig.tile->surface()->pictureRect()), QStringLiteral("(109.38, 0.00) 101.25x180.00"));
    shot = rig.tile->grab().toImage();
    QCOMPARE(shot.pixelColor(160, 120), QColor(Qt::green));
    // x 40 is left of the narrowed picture, where the wider green one was before; the old frame
    // must not remain.
    QCOMPARE(shot.pixelColor(40, 120), QColor(Qt::black));
    // A sliver and an empty picture: nothing drawn, nothing broken.
    const quint64 painted = rig.tile->surface()->paintedFrames();
    // Fitted to 180 high, this picture would be only 0.018 wide, too thin to draw.
    v.show(FakeVideo::card({1, 10000}, Qt::green));
    shot = rig.tile->grab().toImage();
    QCOMPARE(shot.pixelColor(160, 120), QColor(Qt::black));
    v.show(QImage());
    QVERIFY(rig.tile->surface()->pictureRect().isEmpty());
    shot = rig.tile->grab().toImage();
    // The count was taken before the sliver, so it shows that neither of the two pictures was
    // painted as a frame.
    QCOMPARE(rig.tile->surface()->paintedFrames(), painted);
    QCOMPARE(shot.pixelColor(160, 120), QColor(Qt::black));
}

void tst_UserVideoMobile::pipKeepsTheOwnVideoBelowAKeptName()
{
    // The centre keeps its name (the deposition pane's way): after its 3 s
    // the one-line label stays, and the own tile sits just below it.
    TileRig rig(false);
    auto *own = new UserVideoMobile(&rig.stage);
    own->userID = QStringLiteral("me");
    own->show();
    VideoLayoutManagerMobile engine(&rig.stage, 0, 0, 5, 5);
    QVERIFY(engine.addVideo(rig.tile->userID, rig.tile->userName(), rig.tile, false));
    QVERIFY(engine.addVideo(own->userID, QStringLiteral("Me"), own, false, true));
    // The time passes before the mode is set, so the layout works with the final one-line height
    // and not the taller wrapped one.
    rig.clock.advance(3000);
    QVERIFY(engine.setMode(QStringLiteral("PIP"), true));
    const double label = rig.tile->nameLabel()->height();
    // With a height of zero the position checks below would pass even if the label were ignored.
    QVERIFY(label > 0);
    QCOMPARE(rig.tile->overlayHeight(), label);
    QCOMPARE(rig.tile->tileY(), 5.0);
    // The own tile starts at the centre tile's top plus the label: with a label 18 high, at 5 + 18
    // = 23.
    QCOMPARE(own->tileY(), 5 + label);
    QCOMPARE(own->tileX(), rig.tile->tileX());
    // Checks the widget's real position in whole pixels as well as the value the layout stored.
    QCOMPARE(own->geometry().top(), 5 + int(label));
    delete own;
}

QTEST_MAIN(tst_UserVideoMobile)
#include "tst_UserVideoMobile.moc"
