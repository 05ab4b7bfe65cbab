// The deposition's webcams pane on the deposition screen, over an endpoint
// without a server: the share of the height it gets as tiles come and go and
// the transcript right changes, the pinch, the full-screen mode and the
// two-line ticker.
#include "FakeMeeting.h"
#include "session/DepoEvent.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoText.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/screens/TranscriptWebcams.h"

#include <QLabel>
#include <QPushButton>

using brevaxis::views::TranscriptHorizontal;
using session::DepoEvent;

namespace {
// Test fixture: a deposition meeting with one streaming witness, the deposition screen pushed on
// the navigator and the webcams pane found in it. Tests raise events on the endpoint or call the
// pane's handlers, then read the result through shares(). pane stays null when either cast fails,
// and a non-null pane implies a non-null screen, so each test checks pane before it calls
// shares(), which dereferences screen unguarded.
struct Deposition {
    FakeMeeting m{QStringLiteral("Deposition")};
    TranscriptHorizontal *screen = nullptr;
    TranscriptWebcams *pane = nullptr;

    Deposition()
    {
        // pushView below finds the screen by its class name, so the screens are registered first.
        transcript::registerDepositionScreens();
        // The right and the witness are in place before the screen is pushed, so it opens with
        // both a transcript and a tile to share the height.
        m.ep->canReceiveSteno = true;
        m.addParticipant(QStringLiteral("w"), QStringLiteral("Walt Witness"), false, true, 1);
        screen = qobject_cast<TranscriptHorizontal *>(m.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        if (screen)
            pane = qobject_cast<TranscriptWebcams *>(screen->vn_Webcams->activeView());
    }
    const DepoPaneLayout::Shares &shares() const { return screen->paneLayout().shares(); }
    // Raises a transcript line as an endpoint event. Every line carries the same xtime, so only
    // the order of the calls tells older from newer.
    void line(const QString &text)
    {
        m.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", text}, {"xtime", 1.0}})));
    }
};
} // namespace

class tst_TranscriptWebcams : public QObject {
    Q_OBJECT
private slots:
    void thePaneSharesTheHeightByItsTiles()
    {
        Deposition d;
        QVERIFY(d.pane);
        // The witness's tile may need turns of the event loop, hence the retrying compare. After
        // the raised events below the checks are plain: the new shares must be there when raise()
        // returns.
        QTRY_COMPARE(d.pane->tileCount(), 1);
        QCOMPARE(d.pane->vlm_Main()->getMode(), QStringLiteral("Horizontal"));
        QCOMPARE(d.shares().transcript, 72.0);
        QCOMPARE(d.shares().webcams, 28.0);
        QVERIFY(d.shares().webcamsShown && d.shares().transcriptShown);
        // Without the transcript the tiles take the whole height; with it back, 72/28.
        d.m.ep->canReceiveSteno = false;
        // The flag is changed before the event is raised, so a handler that reads the endpoint's
        // right sees the new state; the event itself carries no data.
        d.m.ep->raise(DepoEvent(DepoEvent::DISABLE_STENO, amf::Value()));
        QCOMPARE(d.shares().webcams, 100.0);
        QVERIFY(!d.shares().transcriptShown);
        d.m.ep->canReceiveSteno = true;
        d.m.ep->raise(DepoEvent(DepoEvent::ENABLE_STENO, amf::Value()));
        QCOMPARE(d.shares().webcams, 28.0);
        // The last tile goes: the transcript pane alone.
        d.m.raise(session::MeetingEvent::WEBCAM_DELETE, QStringLiteral("w"));
        QCOMPARE(d.pane->tileCount(), 0);
        QVERIFY(!d.shares().webcamsShown);
        QCOMPARE(d.shares().transcript, 100.0);
    }

    // The webcams column is the share expected after the pinch, starting from 28 or, in
    // full-screen mode, from 100. The factor multiplies the share: 28 * 1.5 = 42, while 28 * 0.2 =
    // 5.6 falls under the lower limit and becomes 10.
    void pinch_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<double>("webcams");
        // addRow takes a printf-style format, so a percent sign in a row name is written twice.
        QTest::addRow("1.5 of 28 %% gives 42 %%") << 1.5 << false << 42.0;
        QTest::addRow("0.2 is clamped to 10 %%") << 0.2 << false << 10.0;
        QTest::addRow("a factor of 1 only switches the effects on") << 1.0 << false << 28.0;
        QTest::addRow("in full-screen mode a pinch changes nothing") << 1.5 << true << 100.0;
    }
    void pinch()
    {
        QFETCH(double, factor);
        QFETCH(bool, fullScreen);
        QFETCH(double, webcams);
        Deposition d;
        QVERIFY(d.pane);
        QTRY_COMPARE(d.pane->tileCount(), 1);
        if (fullScreen)
            d.pane->onFullscreenClick();
        d.pane->gestureZoomHandler(factor);
        QCOMPARE(d.shares().webcams, webcams);
        // The transcript gets what the webcams leave, for example 100 - 42 = 58; in full-screen
        // mode it has nothing.
        QCOMPARE(d.shares().transcript, fullScreen ? 0.0 : 100 - webcams);
        // Outside full-screen mode any of these pinches turns the effects on, even the factor 1
        // that leaves the share at 28. In full-screen mode they stay off.
        QCOMPARE(d.pane->vlm_Main()->showEffects(), !fullScreen);
    }

    void fullScreenModeAndBack()
    {
        Deposition d;
        QVERIFY(d.pane);
        QTRY_COMPARE(d.pane->tileCount(), 1);
        // A minimum height other than zero makes the round trip visible: 120 before, 0 in
        // full-screen mode, 120 again afterwards.
        d.screen->vn_Steno->setMinimumHeight(120);
        d.pane->onFullscreenClick();
        QVERIFY(d.pane->b_isFullScreen);
        QVERIFY(d.screen->actionBar->isHidden());
        QVERIFY(!d.shares().transcriptShown);
        QCOMPARE(d.shares().webcams, 100.0);
        QCOMPARE(d.screen->vn_Steno->minimumHeight(), 0);
        // isVisibleTo asks whether the button would show if the pane did, so the check doesn't
        // depend on a window being on the screen.
        QVERIFY(d.pane->fullScreenRestore_btn->isVisibleTo(d.pane) && !d.pane->fullScreen_btn->isVisibleTo(d.pane));
        QCOMPARE(d.pane->txt_LineOne->font().pixelSize(), d.screen->transcriptPane()->stenoCtrl->st_Main->fontSize());
        // The same handler leaves the mode again, so each call flips b_isFullScreen.
        d.pane->onFullscreenClick();
        QVERIFY(!d.pane->b_isFullScreen);
        QVERIFY(!d.screen->actionBar->isHidden());
        QCOMPARE(d.screen->vn_Steno->minimumHeight(), 120);
        QCOMPARE(d.shares().webcams, 28.0);
        QVERIFY(d.pane->fullScreen_btn->isVisibleTo(d.pane));
    }

    // The ticker (shown in full-screen mode) shows the last two lines,
    // whether they came while it showed or before it was shown.
    void tickerShowsTheLastTwoLines_data()
    {
        // first and second are the raw lines in the order they are raised; shownFirst and
        // shownSecond are the same two lines as the ticker prints them.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shownFirst");
        QTest::addColumn<QString>("shownSecond");
        QTest::addColumn<bool>("shownBefore");
        QTest::addRow("plain lines, while it shows") << "Q. Where were you?" << "A. At home." << "Q. Where were you?" << "A. At home." << true;
        QTest::addRow("plain lines, before it is shown") << "Q. Where were you?" << "A. At home." << "Q. Where were you?" << "A. At home." << false;
        // Tabs and line breaks vanish without a blank in their place, which is why
        // "Q.\tAnd\nthen?" comes out as "Q.Andthen?".
        QTest::addRow("tabs, breaks and trailing blanks are dropped")
            << "Q.\tAnd\nthen?   " << "A. Nothing.\r\n" << "Q.Andthen?" << "A. Nothing." << true;
    }
    void tickerShowsTheLastTwoLines()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, shownFirst);
        QFETCH(QString, shownSecond);
        QFETCH(bool, shownBefore);
        Deposition d;
        QVERIFY(d.pane);
        if (shownBefore)
            d.pane->onFullscreenClick();
        // A third, older line must have been pushed out by the time the two labels are read.
        d.line(QStringLiteral("an older line"));
        d.line(first);
        d.line(second);
        if (!shownBefore)
            d.pane->onFullscreenClick();
        QVERIFY(d.pane->stenoLines_vg->isVisibleTo(d.pane));
        // The newest line stands in txt_LineOne and the one before it in txt_LineTwo.
        QCOMPARE(d.pane->txt_LineOne->text(), shownSecond);
        QCOMPARE(d.pane->txt_LineTwo->text(), shownFirst);
        d.m.ep->raise(DepoEvent(DepoEvent::CLEAR_STENO, amf::Value()));
        QVERIFY(d.pane->txt_LineOne->text().isEmpty() && d.pane->txt_LineTwo->text().isEmpty());
        // Lines while hidden, then a clear, then shown again: nothing shows.
        d.pane->onFullscreenClick();
        QVERIFY(!d.pane->stenoLines_vg->isVisibleTo(d.pane));
        d.line(first);
        d.m.ep->raise(DepoEvent(DepoEvent::CLEAR_STENO, amf::Value()));
        // Raised after the clear, this line alone survives: on reopening it fills txt_LineOne, and
        // txt_LineTwo stays empty because first was cleared.
        d.line(second);
        d.pane->onFullscreenClick();
        QCOMPARE(d.pane->txt_LineOne->text(), shownSecond);
        QVERIFY(d.pane->txt_LineTwo->text().isEmpty());
    }

    // The own camera turned on from the pop-over shows after the witness.
    void ownTileComesLast()
    {
        Deposition d;
        QVERIFY(d.pane);
        // The witness's tile must exist before the own camera comes on, so that the order checked
        // below starts from a known state.
        QTRY_COMPARE(d.pane->tileCount(), 1);
        d.m.ownCameraOn();
        d.m.raise(session::MeetingEvent::WEBCAM_NEW, QStringLiteral("me"));
        QCOMPARE(d.pane->vlm_Main()->displayOrder(), (QStringList{"w", "me"}));
        // In this pane the own tile keeps its name label instead of hiding it after a while.
        QVERIFY(d.pane->uv_SelfVideo() && !d.pane->uv_SelfVideo()->autoHideUserName);
    }
};

QTEST_MAIN(tst_TranscriptWebcams)
#include "tst_TranscriptWebcams.moc"
