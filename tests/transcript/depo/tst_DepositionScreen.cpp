// The deposition screen over the real application object and an endpoint
// that is not connected: the events an endpoint raises drive it as the
// media server's would. Panes, the notice row, recording look, demo labels
// following only the server's events, the exit question before and after a
// save, the lost-connection report, chat previews and notices as plain text.
#include "video/overlays/depo/CamControls.h"
#include "video/overlays/depo/MicControls.h"
#include "../../shell/ShellFixture.h"
#include "clock/Clock.h"
#include "exhibits/ExhibitBrowser.h"
#include "exhibits/ExhibitScreens.h"
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "session/ui/ChatWin.h"
#include "session/ui/RecordingControls.h"
#include "session/ui/TechHelpChatMobile.h"
#include "device/ShareSheet.h"
#include "transcript/overlays/SaveTranscript.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "transcript/ui/StenoNotice.h"
#include "transcript/ui/HorizontalFormattingList.h"
#include "transcript/ui/StenoToolRow.h"
#include "shell/MessagePopup.h"
#include "shell/ApplicationLink.h"
#include "shell/StandInScreen.h"
#include "shell/services/MeetingBackground.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/TranscriptSaveFlow.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/overlays/StenoMarkupSummary.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/ui/ChatText.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "ui/ActionBar.h"
#include "ui/Callout.h"
#include "ui/ViewNavigator.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QLineEdit>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QToolButton>

Q_DECLARE_METATYPE(amf::Value)

using brevaxis::overlays::TechHelpChatMobile;
using brevaxis::views::ChatWin;
using brevaxis::views::TranscriptHorizontal;
using session::DepoEvent;
using session::MeetingEvent;

namespace {
struct DepoRig {
    ShellFixture f;
    std::shared_ptr<SavedTranscripts> store;
    FMSEndpoint *ep = nullptr;
    TranscriptHorizontal *screen = nullptr;

    explicit DepoRig(bool receiveSteno = true, bool demo = false)
    {
        transcript::registerDepositionScreens();
        exhibits::registerScreens();
        store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([s = store] { return s; });
        ep = new FMSEndpoint(f.app.get(), amf::Value::record({{"Meet_MSDomain", "127.0.0.1"}}), f.app.get());
        ep->meetingType = QStringLiteral("Deposition");
        ep->meetingName = QStringLiteral("Smith v. Jones");
        ep->meetingID = 42;
        ep->userName = QStringLiteral("Dana Defense");
        ep->chatGroupName = QStringLiteral("Defense");
        ep->canReceiveSteno = receiveSteno;
        ep->canExportSteno = true;
        ep->canGroupChat = true;
        ep->canRecord = true;
        ep->isDemo = demo;
        f.app->o_MediaServer = ep;
        screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
    }
    ~DepoRig()
    {
        f.app->navigator()->popAll();
        f.app->o_MediaServer = nullptr;
        delete ep;
        meetingApp_Tellarion_Android::setTranscriptStoreMaker({});
    }
    Steno *steno() const { return screen->transcriptPane()->stenoCtrl; }
    QString rowText(int i) const { return steno()->rows()->at(i).rawdata(); }
};
} // namespace

class tst_DepositionScreen : public QObject {
    Q_OBJECT
private slots:
    void transcriptAloneWithoutVideos()
    {
        DepoRig rig;
        QVERIFY(rig.screen);
        QVERIFY(rig.screen->transcriptPane());
        const auto &s = rig.screen->paneLayout().shares();
        QVERIFY(s.transcriptShown);
        QVERIFY(!s.emptyShown);
        QCOMPARE(s.transcript, 100.0);
        QVERIFY(rig.screen->vn_Steno->isVisible());
        QVERIFY(!rig.screen->vn_Empty->isVisible());
        // The relay's lines reach the control.
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "Q. State your name."}, {"pagenum", 1}, {"linenum", 1}})));
        QCOMPARE(rig.rowText(0), QStringLiteral("Q. State your name."));
        // A reversed replace range is refused; the rows stay.
        const int before = rig.steno()->rows()->length();
        rig.ep->raise(DepoEvent(DepoEvent::BRIDGE_SECTIONAL_REPLACE,
                                amf::Value::record({{"start", 500}, {"end", 100}, {"data", amf::Value::list()}})));
        QCOMPARE(rig.steno()->rows()->length(), before);
        QCOMPARE(rig.rowText(0), QStringLiteral("Q. State your name."));
    }

    void withdrawnRightShowsTheNoticeRow()
    {
        DepoRig rig(false);
        QCOMPARE(rig.steno()->rows()->length(), 2);
        QCOMPARE(rig.rowText(0), TranscriptSaveFlow::FEED_DISABLED_TEXT);
        QVERIFY(!rig.steno()->isEnabled());
        QVERIFY(rig.screen->paneLayout().shares().emptyShown);
        // Granted again: cleared, enabled, the transcript pane shows.
        rig.ep->canReceiveSteno = true;
        rig.ep->raise(DepoEvent(DepoEvent::ENABLE_STENO, amf::Value(QString())));
        QVERIFY(rig.steno()->isEnabled());
        QVERIFY(rig.rowText(0) != TranscriptSaveFlow::FEED_DISABLED_TEXT);
        QVERIFY(rig.screen->paneLayout().shares().transcriptShown);
        // Withdrawn while full screen: full screen is left first.
        rig.screen->transcriptPane()->onFullscreenClick();
        QVERIFY(rig.screen->transcriptPane()->b_isFullScreen());
        QVERIFY(!rig.screen->actionBar->isVisible());
        rig.ep->canReceiveSteno = false;
        rig.ep->raise(DepoEvent(DepoEvent::DISABLE_STENO, amf::Value(QString())));
        QVERIFY(!rig.screen->transcriptPane()->b_isFullScreen());
        QVERIFY(rig.screen->actionBar->isVisible());
        QCOMPARE(rig.rowText(0), TranscriptSaveFlow::FEED_DISABLED_TEXT);
    }

    // The pane's control has the keyword search and the report; the report
    // offers no sharing here, and a withdrawn right closes it.
    void paneSearchAndReport()
    {
        DepoRig rig;
        auto *tools = brevaxis::overlays::StenoSearchAndReport::of(rig.steno());
        QVERIFY(tools);
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "Q. Where is the exhibit?"}, {"pagenum", 1}, {"linenum", 1}})));
        rig.steno()->connBtn_hb->keySearch_btn->setChecked(true);
        QVERIFY(tools->search_vb()->index().words().contains("exhibit"));
        rig.steno()->connBtn_hb->report_btn->setChecked(true);
        QVERIFY(tools->co_MarkupWin());
        QTRY_VERIFY(tools->report()->summary()->isVisible());
        QVERIFY(tools->report()->summary()->btn_HighlightReport->isHidden());
        rig.ep->canReceiveSteno = false;
        rig.ep->raise(DepoEvent(DepoEvent::DISABLE_STENO, amf::Value(QString())));
        QVERIFY(!tools->co_MarkupWin());
        QVERIFY(!rig.steno()->connBtn_hb->report_btn->isChecked());
    }

    // Every pop-over and stand-in of the screen is left by its own button
    // and by Escape, and the transcript's marks are still there after.
    void everyPopOverHasAWayOut()
    {
        DepoRig rig;
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "Q. Marked?"}, {"pagenum", 1}, {"linenum", 1}})));
        rig.steno()->rows()->update(0, [](MobileLineObject &l) { l.setMarked(true); });
        auto *tools = brevaxis::overlays::StenoSearchAndReport::of(rig.steno());
        QToolButton *report = rig.steno()->connBtn_hb->report_btn;
        const auto escape = [&rig] { QTest::keyClick(rig.f.window()->focusWidget() ? rig.f.window()->focusWidget() : rig.f.window(), Qt::Key_Escape); };
        for (const bool byKey : {false, true}) {
            // The report covers the whole screen, its own toggle included.
            report->setChecked(true);
            QTRY_VERIFY(tools->co_MarkupWin() && tools->report()->summary()->isVisible());
            QVERIFY(tools->report()->summary()->btn_Close->isVisible());
            byKey ? escape() : tools->report()->summary()->btn_Close->click();
            QTRY_VERIFY(!tools->co_MarkupWin());
            QVERIFY(!report->isChecked());
            QVERIFY(rig.steno()->rows()->at(0).marked());

            // The exhibit browser covers the screen too: Escape, or its button again.
            rig.screen->btn_Exhibits->click();
            QPointer<ui::Callout> browser = rig.screen->exhibitBrowserWin();
            QVERIFY(browser && browser->isOpen());
            QTRY_VERIFY(browser->isVisible());
            byKey ? escape() : rig.screen->btn_Exhibits->click();
            QVERIFY(!rig.screen->exhibitBrowserWin());
            QVERIFY(!browser || !browser->isOpen());

            QVERIFY(rig.steno()->rows()->at(0).marked());
        }
    }

    // A stand-in screen says what is missing in one sentence, never its
    // data, and its Back and Escape return to the screen below.
    void standInScreenGoesBack()
    {
        ShellFixture f;
        StandInScreen::registerStandIn(QStringLiteral("test.SavedFileViewer"));
        for (const bool byKey : {false, true}) {
            auto *d = qobject_cast<StandInScreen *>(
                f.app->navigator()->pushView(QStringLiteral("test.SavedFileViewer"), amf::Value::record({{"board", "ann@example.com"}})));
            QVERIFY(d);
            QTRY_VERIFY(d->lbl_Missing->isVisible());
            QCOMPARE(d->lbl_Missing->text(), QStringLiteral("Saved file viewer is not available in this version."));
            QVERIFY(!d->lbl_Details->isVisible()); // the data is not dumped on the screen
            QVERIFY(d->lbl_Details->text().contains(u"ann@example.com"));
            byKey ? QTest::keyClick(f.window()->focusWidget(), Qt::Key_Escape) : d->btn_Back->click();
            QTRY_COMPARE(f.app->navigator()->activeView()->className(), QStringLiteral("test.Screen"));
        }
    }

    void recordingFollowsTheServer()
    {
        DepoRig rig;
        QVERIFY(!rig.screen->lbl_RecordingStatus->isVisible());
        QVERIFY(rig.screen->btn_OpenRecording->isVisible());
        rig.screen->btn_OpenRecording->click();
        ui::Callout *win = rig.screen->recordingWin();
        QVERIFY(win && win->isOpen());
        auto *panel = win->findChild<brevaxis::overlays::RecordingControls *>();
        QVERIFY(panel);
        QVERIFY(panel->start_rb->isEnabled());
        // The server's answer moves the open panel and the title.
        rig.ep->raise(DepoEvent(DepoEvent::START_RECORDING, amf::Value(QStringLiteral("start"))));
        QCOMPARE(rig.screen->lbl_RecordingStatus->text(), QStringLiteral("Recording"));
        QVERIFY(rig.screen->lbl_RecordingStatus->isVisible());
        QVERIFY(panel->start_rb->isChecked());
        QVERIFY(!panel->start_rb->isEnabled());
        rig.ep->raise(DepoEvent(DepoEvent::STOP_RECORDING, amf::Value(QStringLiteral("stop"))));
        QVERIFY(!panel->pause_rb->isEnabled());
        QVERIFY(!panel->stop_rb->isEnabled());
        QVERIFY(!rig.screen->lbl_RecordingStatus->isVisible());
        // A choice closes the callout at once; the title waits for the server.
        panel->start_rb->click();
        QVERIFY(!win->isOpen());
        QVERIFY(!rig.screen->lbl_RecordingStatus->isVisible());
        // Pressed twice: opened, then closed.
        rig.screen->btn_OpenRecording->click();
        QVERIFY(rig.screen->recordingWin()->isOpen());
        rig.screen->btn_OpenRecording->click();
        QVERIFY(!rig.screen->recordingWin());
    }

    void demoLabelsChangeOnlyOnTheServersWord()
    {
        DepoRig rig(true, true);
        QCOMPARE(rig.screen->lbl_MeetingName->text(), QStringLiteral("Event Demo"));
        QVERIFY(rig.screen->btn_Demo->isVisible());
        rig.screen->btn_Demo->click();
        QVERIFY(rig.screen->demoOptions() && rig.screen->demoOptions()->isOpen());
        QVERIFY(!rig.screen->hg_DemoStenoControls->isVisible()); // "DemoTextButton" not "show"
        QCOMPARE(rig.screen->btn_PlayPauseVideo->text(), QStringLiteral("Play"));
        rig.screen->btn_PlayPauseVideo->click();
        QCOMPARE(rig.screen->btn_PlayPauseVideo->text(), QStringLiteral("Play"));
        rig.ep->isDemoVideoPlaying = true;
        rig.ep->raise(DepoEvent(DepoEvent::DEMO_VIDEO_PLAYING, amf::Value(true)));
        QCOMPARE(rig.screen->btn_PlayPauseVideo->text(), QStringLiteral("Pause"));
        rig.ep->isDemoVideoPaused = true;
        rig.ep->raise(DepoEvent(DepoEvent::DEMO_VIDEO_PAUSED, amf::Value(true)));
        QCOMPARE(rig.screen->btn_PlayPauseVideo->text(), QStringLiteral("Play"));
        rig.ep->isDemoStenoEnabled = true;
        rig.ep->raise(DepoEvent(DepoEvent::DEMO_STENO_ENABLED, amf::Value(true)));
        QVERIFY(rig.screen->hg_DemoStenoControls->isVisible());
        // Closed and opened again: the same buttons, handlers once.
        rig.screen->btn_Demo->click();
        QVERIFY(!rig.screen->demoOptions());
        rig.screen->btn_Demo->click();
        QVERIFY(rig.screen->demoOptions()->isOpen());
        QVERIFY(rig.screen->btn_PlayPauseRealtime->isVisible());
    }

    void exitQuestionBeforeAndAfterASave()
    {
        DepoRig rig;
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "A. Yes."}, {"pagenum", 1}, {"linenum", 1}})));
        rig.screen->btn_Exit->click();
        ui::Callout *q = rig.screen->exitQuestion();
        QVERIFY(q && q->isOpen());
        QCOMPARE(q->findChild<QLabel *>(QStringLiteral("lbl_Message"))->text(),
                 QStringLiteral("You have not saved this transcript. \nAre you sure you want to exit without saving?"));
        rig.screen->btn_Exit->click(); // never twice at once
        QCOMPARE(rig.screen->exitQuestion(), q);
        q->close(true, amf::Value(QStringLiteral("No")));
        QVERIFY(rig.screen->transcriptPane()->writeTranscriptToDisk());
        const QString id = rig.screen->transcriptPane()->s_TranscriptID();
        QVERIFY(!id.isEmpty());
        QCOMPARE(rig.store->readTranscript(id).first().rawdata(), QStringLiteral("A. Yes."));
        rig.screen->btn_Exit->click();
        q = rig.screen->exitQuestion();
        QCOMPARE(q->findChild<QLabel *>(QStringLiteral("lbl_Message"))->text(), QStringLiteral("Are you sure you want to exit?"));
        q->close(false);
    }

    // Closing the window asks the exit question: "No" keeps the window and
    // the meeting, "Yes" leaves and closes it.
    void closingTheWindowAsksTheExitQuestion()
    {
        DepoRig rig;
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "A. Unsaved."}, {"pagenum", 1}, {"linenum", 1}})));
        QVERIFY(!rig.f.window()->close());
        QVERIFY(rig.f.window()->isVisible());
        ui::Callout *q = rig.screen->exitQuestion();
        QVERIFY(q && q->isOpen());
        QCOMPARE(q->findChild<QLabel *>(QStringLiteral("lbl_Message"))->text(),
                 QStringLiteral("You have not saved this transcript. \nAre you sure you want to exit without saving?"));
        q->close(true, amf::Value(QStringLiteral("No")));
        QVERIFY(rig.f.window()->isVisible());
        QCOMPARE(rig.f.app->navigator()->activeView(), rig.screen);
        // Exit's own question, answered "Yes", leaves without closing the window.
        rig.screen->btn_Exit->click();
        rig.screen->exitQuestion()->close(true, amf::Value(QStringLiteral("Yes")));
        QVERIFY(rig.f.window()->isVisible());
        // Asked by the window again: "Yes" closes it.
        QVERIFY(!rig.f.window()->close());
        rig.screen->exitQuestion()->close(true, amf::Value(QStringLiteral("Yes")));
        QVERIFY(!rig.f.window()->isVisible());
    }

    // Yes on the exit question stores a saved transcript again; when that
    // fails the screen stays with the store's reason.
    void failedStoreOnExitKeepsTheScreen()
    {
        DepoRig rig;
        int exits = 0;
        rig.f.app->addEventListener(QString::fromLatin1(ApplicationEvent::EXIT_APP), this, [&exits](const ApplicationEvent &) { ++exits; });
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "A. Yes."}, {"pagenum", 1}, {"linenum", 1}})));
        QVERIFY(rig.screen->transcriptPane()->writeTranscriptToDisk());
        QVERIFY(QFile::remove(rig.f.dir.filePath("Transcripts.dat")));
        QVERIFY(QDir(rig.f.dir.path()).mkdir("Transcripts.dat"));
        rig.screen->btn_Exit->click();
        rig.screen->exitQuestion()->findChild<QPushButton *>("btn_Yes")->click();
        QCOMPARE(exits, 0);
        QCOMPARE(rig.f.app->navigator()->activeView(), rig.screen);
        bool shown = false;
        for (auto *p : rig.f.window()->findChildren<MessagePopup *>())
            shown = shown || (p->isOpen() && p->lbl_Message->text().contains("Transcripts.dat"));
        QVERIFY(shown);
        rig.f.app->removeEventListeners(this);
    }

    // A second invitation while the deposition runs asks the screen's own
    // exit question: No keeps the deposition and drops the link, Yes leaves
    // and then takes the link.
    void secondInvitationAsksTheExitQuestion()
    {
        DepoRig rig;
        int exits = 0;
        rig.f.app->addEventListener(QString::fromLatin1(ApplicationEvent::EXIT_APP), this, [&exits](const ApplicationEvent &) { ++exits; });
        rig.f.app->handleInvoke(QStringLiteral("tellarion:acme.example/meet/id=MTG-88"));
        ui::Callout *q = rig.screen->exitQuestion();
        QVERIFY(q && q->isOpen());
        QCOMPARE(q->findChild<QLabel *>(QStringLiteral("lbl_Message"))->text(),
                 QStringLiteral("You have not saved this transcript. \nAre you sure you want to exit without saving?"));
        q->findChild<QPushButton *>("btn_No")->click();
        QCOMPARE(exits, 0);
        QVERIFY(!rig.f.app->t_Auto.isActive());
        rig.f.app->handleInvoke(QStringLiteral("tellarion:acme.example/meet/id=MTG-89"));
        rig.screen->exitQuestion()->findChild<QPushButton *>("btn_Yes")->click();
        QVERIFY(exits > 0);
        QVERIFY(rig.f.app->t_Auto.isActive()); // the link's search waits
        QCOMPARE(rig.f.app->o_AppLink->id(), 89);
        rig.f.app->t_Auto.stop();
        rig.f.app->removeEventListeners(this);
    }

    // Save and the exports are offered only while the export right holds;
    // a withdrawn right closes the save dialog that is open.
    void exportRightDecidesTheSaveButton_data()
    {
        QTest::addColumn<bool>("heldAtJoin");
        QTest::addRow("granted at join") << true;
        QTest::addRow("withheld at join") << false;
    }
    void exportRightDecidesTheSaveButton()
    {
        QFETCH(bool, heldAtJoin);
        DepoRig rig;
        TranscriptSteno *pane = rig.screen->transcriptPane();
        QToolButton *save = pane->stenoCtrl->connBtn_hb->save_btn;
        const auto grant = [&](bool on) {
            rig.ep->canExportSteno = on;
            rig.ep->raise(DepoEvent(on ? DepoEvent::ENABLE_STENO_EXPORT : DepoEvent::DISABLE_STENO_EXPORT, amf::Value(QString())));
        };
        if (!heldAtJoin) {
            grant(false);
            QVERIFY(save->isHidden());
            pane->saveTranscript();
            QVERIFY(!pane->saving()->savePopup() || !pane->saving()->savePopup()->isOpen());
            grant(true);
        }
        QVERIFY(!save->isHidden());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(pane->saving()->savePopup() && pane->saving()->savePopup()->isOpen());
        grant(false);
        QVERIFY(save->isHidden());
        QVERIFY(!pane->saving()->savePopup() || !pane->saving()->savePopup()->isOpen());
        QVERIFY(!StenoText::allowSave());
        // The format list's closing shows the tools again, but not the save button.
        HorizontalFormattingList *formats = pane->stenoCtrl->connBtn_hb->hfl_Format;
        formats->tap(formats->selectedFormat());
        QVERIFY(formats->isOpen());
        formats->tap(formats->selectedFormat());
        QVERIFY(!formats->isOpen());
        QVERIFY(save->isHidden());
        grant(true);
        QVERIFY(!save->isHidden());
    }

    // The skin's colours reach the screen's bars: the bar colour, the label
    // colour (the application bar's title colour without a skin value) and
    // the label shadow, drawn.
    void skinColoursReachTheBars_data()
    {
        QTest::addColumn<amf::Value>("skin");
        QTest::addColumn<QString>("background");
        QTest::addColumn<quint32>("label");
        QTest::addRow("the skin's colours") << amf::Value::record({{"chromeColor", "0x8B1A1A"}, {"menuBarLabelColor", "0xFFEE00"}})
                                            << "#8b1a1a" << quint32(0xFFEE00);
        QTest::addRow("no skin: the application bar's") << amf::Value::record() << "#224466" << quint32(0x336699);
    }
    void skinColoursReachTheBars()
    {
        QFETCH(amf::Value, skin);
        QFETCH(QString, background);
        QFETCH(quint32, label);
        DepoRig rig;
        ui::ActionBar *appBar = rig.f.app->navigator()->actionBar();
        appBar->setStyles({{QStringLiteral("chromeColor"), amf::Value(0x224466)}, {QStringLiteral("color"), amf::Value(0x336699)}});
        rig.f.app->o_skinSettings = skin;
        auto *screen = qobject_cast<TranscriptHorizontal *>(rig.f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        QVERIFY(screen);
        QCOMPARE(screen->getMenuBarLabelColor(), label);
        QWidget *bar = screen->findChild<QWidget *>(QStringLiteral("depoActionBar"));
        QVERIFY(bar);
        QVERIFY2(bar->styleSheet().contains(background, Qt::CaseInsensitive), qPrintable(bar->styleSheet()));
        QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(screen->lbl_MeetingName->graphicsEffect()));
        rig.f.app->o_skinSettings = amf::Value::record();
        appBar->setStyles({});
    }

    // With a deposition skin, its background piece is asked for behind the
    // transcript pane and behind the chat panel.
    void skinBackgroundBehindThePaneAndTheChat()
    {
        DepoRig rig;
        rig.f.app->s_skinPath = QStringLiteral("http://127.0.0.1:9/skins/acme/");
        auto *screen = qobject_cast<TranscriptHorizontal *>(rig.f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        QVERIFY(screen);
        const QString piece = QStringLiteral("http://127.0.0.1:9/skins/acme/appBackground.png");
        auto *behindPane = screen->transcriptPane()->findChild<MeetingBackground *>(QStringLiteral("bg_sl"));
        QVERIFY(behindPane);
        QCOMPARE(behindPane->source(QStringLiteral("appBackground")), piece);
        screen->btn_expandChat->click();
        QVERIFY(screen->fullChatWin());
        auto *behindChat = screen->fullChatWin()->findChild<MeetingBackground *>(QStringLiteral("bg_sl"));
        QVERIFY(behindChat);
        QCOMPARE(behindChat->source(QStringLiteral("appBackground")), piece);
        rig.f.app->s_skinPath.clear();
    }

    void saveAndPtfExportFromThePane()
    {
        DepoRig rig;
        QList<QUrl> shared;
        dev::ShareSheet::instance().setOpener([&shared](const QUrl &file, const QString &) {
            shared << file;
            return true;
        });
        rig.ep->raise(DepoEvent(DepoEvent::ADD_LINE, amf::Value::record({{"buffer", "Q. Exhibit 4?"}, {"pagenum", 2}, {"linenum", 1}})));
        TranscriptSteno *pane = rig.screen->transcriptPane();
        QTest::mouseClick(pane->stenoCtrl->connBtn_hb->save_btn, Qt::LeftButton);
        auto *dialog = pane->saving()->savePopup()->findChild<brevaxis::overlays::SaveTranscript *>();
        QVERIFY(dialog && !dialog->exportPTF_rb->isHidden());
        dialog->saveNow_rb->setChecked(true);
        QTest::mouseClick(dialog->ok_btn, Qt::LeftButton);
        QCOMPARE(rig.store->transcriptList().size(), 1);
        QCOMPARE(pane->stenoCtrl->connBtn_hb->saveNotice()->text(), QStringLiteral("Transcript saved."));
        QTest::mouseClick(pane->stenoCtrl->connBtn_hb->save_btn, Qt::LeftButton);
        dialog = pane->saving()->savePopup()->findChild<brevaxis::overlays::SaveTranscript *>();
        dialog->exportPTF_rb->setChecked(true);
        QTest::mouseClick(dialog->ok_btn, Qt::LeftButton);
        // The share sheet shows the file's name; opening it hands it over.
        QWidget *sheet = dev::ShareSheet::instance().sheet();
        QVERIFY(sheet);
        QVERIFY(sheet->findChild<QLabel *>("title")->text().endsWith(u".ptf"));
        sheet->findChild<QPushButton *>("openIn")->click();
        QTRY_COMPARE(shared.size(), 1);
        QVERIFY(shared[0].toLocalFile().endsWith(u".ptf"));
        QFile ptf(shared[0].toLocalFile());
        QVERIFY(ptf.open(QIODevice::ReadOnly));
        QVERIFY(ptf.readAll().contains("Q. Exhibit 4?"));
        dev::ShareSheet::instance().setOpener({});
    }

    void lostConnectionAndNoticesArePlainText()
    {
        DepoRig rig;
        rig.ep->raise(MeetingEvent(MeetingEvent::ERROR_CONNECTION_TERMINATED));
        QTRY_VERIFY(!rig.f.window()->findChildren<MessagePopup *>().isEmpty());
        bool lost = false;
        for (MessagePopup *p : rig.f.window()->findChildren<MessagePopup *>())
            lost = lost || p->lbl_Message->text() == u"Remote connection lost.";
        QVERIFY(lost);
        const QString markup = QStringLiteral("<b>Break</b> <img src=x> at 3");
        rig.ep->raise(DepoEvent(DepoEvent::NEW_HOST_NOTIFICATION, amf::Value(markup)));
        QList<QWidget *> notices = rig.screen->notices();
        QCOMPARE(notices.size(), 1);
        auto *label = static_cast<MessagePopup *>(notices.first())->lbl_Message;
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), markup);
    }

    void chatPreviewIsPlainText()
    {
        DepoRig rig;
        rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("<b>Walt:</b> <i>hi</i> <b>x</b>\n")));
        QTRY_VERIFY(rig.screen->chatPreview() && rig.screen->chatPreview()->isOpen());
        rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QString(1 << 20, QLatin1Char('a'))));
        QTRY_COMPARE(rig.screen->previewLines().size(), 2);
        const QStringList lines = rig.screen->previewLines();
        QCOMPARE(lines[0], QStringLiteral("Walt:<i>hi</i> <b>x</b>"));
        QVERIFY(lines[1].size() < 3000);
        for (QLabel *l : rig.screen->chatPreview()->findChildren<QLabel *>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // Below the bar: the title stays in view.
        QTRY_VERIFY(rig.screen->chatPreview()->isVisible());
        QWidget *window = rig.f.window();
        const int barBottom = rig.screen->actionBar->mapTo(window, QPoint(0, rig.screen->actionBar->height())).y();
        QVERIFY(rig.screen->chatPreview()->mapTo(window, QPoint(0, 0)).y() >= barBottom);
        // Withdrawn group chat hides the preview and the chat button.
        rig.ep->canGroupChat = false;
        rig.ep->raise(DepoEvent(DepoEvent::DISABLE_GROUP_CHAT, amf::Value(QString())));
        QVERIFY(!rig.screen->chatPreview());
        QVERIFY(!rig.screen->btn_expandChat->isVisible());
    }

    // A flood of chat: each line costs little (the preview is laid out once
    // a frame), the preview holds the newest rows, and a timer keeps firing.
    void chatFloodIsCoalesced()
    {
        DepoRig rig;
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 10000; ++i)
            rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("Olga Opposing: line %1\n").arg(i)));
        const qint64 floodMs = took.elapsed();
        QTRY_VERIFY(rig.screen->chatPreview() && rig.screen->chatPreview()->isOpen());
        const QStringList lines = rig.screen->previewLines();
        QCOMPARE(lines.size(), TranscriptHorizontal::kPreviewRows);
        QCOMPARE(lines.last(), QStringLiteral("Olga Opposing:line 9999"));
        qInfo("10,000 chat lines took %lld ms on the event thread", floodMs);
        // Far under the milliseconds a line cost when each laid out the preview.
        QVERIFY2(floodMs < 5000, qPrintable(QString::number(floodMs)));
        // More lines later add rows to the same preview, still the newest.
        rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("Walt Witness: later\n")));
        QTRY_COMPARE(rig.screen->previewLines().last(), QStringLiteral("Walt Witness:later"));
        QCOMPARE(rig.screen->previewLines().size(), TranscriptHorizontal::kPreviewRows);
    }

    // With the chat panel open, a flood appends rows measured one by one:
    // the log's earlier rows are not measured again for every line.
    void chatFloodWithThePanelOpen()
    {
        DepoRig rig;
        rig.screen->btn_expandChat->click();
        QVERIFY(rig.screen->fullChat() && rig.screen->fullChat()->isOpen());
        ChatText *log = rig.screen->fullChatWin()->outputWindow_ta;
        const int before = log->rows()->length();
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 5000; ++i)
            rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("Olga Opposing: line %1\n").arg(i)));
        const qint64 floodMs = took.elapsed();
        QCOMPARE(log->rows()->length(), before + 5000);
        QCOMPARE(log->rows()->last().text(), QStringLiteral("Olga Opposing: line 4999"));
        qInfo("5,000 chat lines into the open panel took %lld ms", floodMs);
        QVERIFY2(floodMs < 4000, qPrintable(QString::number(floodMs))); // every row measured again per line: 12.7 s
        QVERIFY(!rig.screen->chatPreview());
    }

    void fullChatOpensOnTheGroup()
    {
        DepoRig rig;
        rig.ep->chatGroupMembers = {amf::Value::record({{"label", "Walt Witness"}, {"data", "d-2"}, {"chatGroupID", 1}})};
        rig.screen->btn_expandChat->click();
        QVERIFY(rig.screen->fullChat() && rig.screen->fullChat()->isOpen());
        QCOMPARE(rig.screen->lbl_ChatTitle->text(), QStringLiteral("Chat: Defense"));
        QCOMPARE(rig.screen->fullChatWin()->model().targets().size(), 2);
        // A line while the full chat is open opens no preview; the log gets it.
        rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("Walt Witness: <b>ok</b>\n")));
        QVERIFY(!rig.screen->chatPreview());
        QVERIFY(rig.screen->fullChatWin()->model().log().endsWith(QStringLiteral("Walt Witness: <b>ok</b>\n")));
        ChatText *log = rig.screen->fullChatWin()->outputWindow_ta;
        QCOMPARE(log->rows()->last().text(), QStringLiteral("Walt Witness: <b>ok</b>")); // as text
        // A line of 1 MB: the row shows the start of it, the model keeps it whole.
        rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("Walt Witness: ") + QString(1 << 20, QLatin1Char('a'))));
        QVERIFY(log->rows()->last().text().size() <= ChatWin::kRowMaxChars + 1);
        QVERIFY(rig.screen->fullChatWin()->model().entries().last().message.size() > 1 << 20);
        rig.screen->fullChat()->grab();
        rig.screen->btn_expandChat->click();
        QVERIFY(!rig.screen->fullChat());
    }

    // The full chat at the window's two shapes, in the skin's label colour
    // (cream): its Close button stays readable on the bar's button look.
    void fullChatScreenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1280x800") << QSize(1280, 800);
        QTest::addRow("800x1280") << QSize(800, 1280);
    }
    void fullChatScreenshots()
    {
        QFETCH(QSize, size);
        DepoRig rig;
        rig.f.app->o_skinSettings.set(QStringLiteral("menuBarLabelColor"), amf::Value("0xFFF5D6"));
        rig.f.window()->resize(size);
        rig.ep->raise(MeetingEvent(MeetingEvent::CHAT_NEW, QStringLiteral("Walt Witness: The exhibit is on the table.\n")));
        rig.screen->btn_expandChat->click();
        QTRY_VERIFY(rig.screen->fullChat() && rig.screen->fullChat()->isVisible());
        auto *close = rig.screen->fullChat()->findChild<QPushButton *>(QStringLiteral("btn_CloseChat"));
        QVERIFY(close);
        QTRY_VERIFY(close->isVisible());
        // The darkest and the lightest pixels of the button differ clearly (text on its face).
        const QImage face = close->grab().toImage();
        int darkest = 255, lightest = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const int l = qGray(face.pixel(x, y));
                darkest = qMin(darkest, l);
                lightest = qMax(lightest, l);
            }
        QVERIFY2(lightest - darkest > 120, qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
        QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
        QVERIFY(rig.f.window()->grab().save(
            QStringLiteral(TELL_BINARY_DIR "/screenshots/full-chat-%1x%2.png").arg(size.width()).arg(size.height())));
    }

    // Previews in the full chat close 500 ms after their own opening; a
    // cleared group chat leaves a private log on screen and empties the
    // group's.
    void fullChatPreviewsAndClears()
    {
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        const auto restore = qScopeGuard([] { clk::Clock::install(nullptr); });
        DepoRig rig;
        rig.ep->chatGroupMembers = {amf::Value::record({{"label", "Walt Witness"}, {"data", "d-2"}, {"chatGroupID", 1}})};
        const amf::Value toAll = amf::Value::list({amf::Value(QStringLiteral("_ALL_"))});
        rig.ep->updateMessages(FMSEndpoint::chatLine(QStringLiteral("Walt Witness"), QStringLiteral("one")), toAll);
        rig.screen->btn_expandChat->click();
        ChatWin *chat = rig.screen->fullChatWin();
        StenoLineModel *log = chat->outputWindow_ta->rows();
        QCOMPARE(log->length(), 1);
        chat->chooseTarget(1);
        QCOMPARE(log->length(), 0); // no private history yet

        rig.ep->updateMessages(FMSEndpoint::chatLine(QStringLiteral("Walt Witness"), QStringLiteral("two")), toAll);
        clock.advance(200);
        rig.ep->updateMessages(FMSEndpoint::chatLine(QStringLiteral("Walt Witness"), QStringLiteral("three")), toAll);
        QCOMPARE(chat->previews().size(), 2);
        clock.advance(300);
        QCOMPARE(chat->previews().size(), 1);
        QCOMPARE(chat->previews().first()->findChild<QLabel *>()->text(), QStringLiteral("Walt Witness: three\n"));
        clock.advance(200);
        QVERIFY(chat->previews().isEmpty());
        QCOMPARE(log->length(), 0);

        chat->chatInput_ti->setText(QStringLiteral("a word"));
        chat->btn_Send->click();
        QCOMPARE(log->length(), 1);
        rig.ep->clearChatHistory();
        QCOMPARE(log->length(), 1);
        chat->chooseTarget(0);
        QCOMPARE(log->length(), 0);
        rig.ep->updateMessages(FMSEndpoint::chatLine(QStringLiteral("Walt Witness"), QStringLiteral("four")), toAll);
        QCOMPARE(log->length(), 1);
        rig.ep->clearChatHistory();
        QCOMPARE(log->length(), 0);
        rig.screen->btn_expandChat->click();
    }

    // The later subsystems' pop-overs open from the bar under their real
    // class names, each with the data it sets itself up from.
    void camMicAndExhibitPopovers()
    {
        DepoRig rig;
        rig.ep->raise(MeetingEvent(MeetingEvent::WEBCAM_STATUS_CHANGE, QStringLiteral("true")));
        QVERIFY(rig.screen->btn_OpenCam->isVisibleTo(rig.screen));
        rig.screen->btn_OpenCam->click();
        QPointer<ui::Callout> cam = rig.screen->cameraWin();
        QVERIFY(cam && cam->isOpen());
        auto *controls = qobject_cast<brevaxis::overlays::CamControls *>(cam->content());
        QVERIFY(controls);
        QTRY_COMPARE(controls->selection(), QStringLiteral("off")); // the own camera is not sending
        rig.screen->btn_OpenCam->click();
        QVERIFY(!rig.screen->cameraWin());
        QVERIFY(!cam || !cam->isOpen());
        // The microphone pop-over stays until the microphone is withdrawn.
        rig.ep->raise(MeetingEvent(MeetingEvent::MICROPHONE_STATUS_CHANGE, QStringLiteral("true")));
        rig.screen->btn_OpenMic->click();
        QPointer<ui::Callout> mic = rig.screen->microphoneWin();
        QVERIFY(mic && mic->isOpen());
        QVERIFY(qobject_cast<brevaxis::overlays::MicControls *>(mic->content()));
        rig.ep->raise(MeetingEvent(MeetingEvent::MICROPHONE_STATUS_CHANGE, QStringLiteral("false")));
        QVERIFY(!rig.screen->microphoneWin());
        QVERIFY(!mic || !mic->isOpen());
        // Not the exhibit's controller: the exhibit browser, in-meeting.
        rig.screen->btn_Exhibits->click();
        QPointer<ui::Callout> browser = rig.screen->exhibitBrowserWin();
        QVERIFY(browser && browser->isOpen());
        QVERIFY(!rig.screen->exhibitOptions());
        auto *b = browser->findChild<ExhibitBrowser *>();
        QVERIFY(b);
        QVERIFY(b->b_useFMS);
        rig.screen->btn_Exhibits->click();
        QVERIFY(!rig.screen->exhibitBrowserWin());
        QVERIFY(!browser || !browser->isOpen());
        // Leaving the screen closes an open browser too.
        rig.screen->btn_Exhibits->click();
        browser = rig.screen->exhibitBrowserWin();
        QVERIFY(browser);
        rig.screen->closeAllCallouts();
        QVERIFY(!rig.screen->exhibitBrowserWin());
        QVERIFY(!browser || !browser->isOpen());
    }

    // The popup waits unseen for its connection; a second help session
    // replaces it, and a support address no one answers closes it unseen.
    void techHelpOpensAndReplacesTheEarlierChat()
    {
        DepoRig rig;
        QVERIFY(!rig.screen->techHelpWin());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString nobody = QStringLiteral("rtmp://127.0.0.1:%1/help").arg(probe.serverPort());
        probe.close();
        rig.ep->raise(DepoEvent(DepoEvent::BEGIN_TECH_HELP, amf::Value::record({{"s_TechHelpPath", nobody + QStringLiteral("/1")},
                                                                                 {"s_TechUserName", "Support Staff"}})));
        QPointer<TechHelpChatMobile> first = qobject_cast<TechHelpChatMobile *>(rig.screen->techHelpWin());
        QVERIFY(first && first->isOpen());
        QVERIFY(!first->isModal());
        QVERIFY(!first->isVisible()); // until the support application accepts
        QCOMPARE(first->fmsConnectionPath, nobody + QStringLiteral("/1"));
        QCOMPARE(first->techUserName, QStringLiteral("Support Staff"));
        QCOMPARE(first->width(), rig.f.app->navigator()->width());
        rig.ep->raise(DepoEvent(DepoEvent::BEGIN_TECH_HELP, amf::Value::record({{"s_TechHelpPath", nobody + QStringLiteral("/2")},
                                                                                 {"s_TechUserName", "Pat"}})));
        QVERIFY(!first || !first->isOpen());
        QPointer<TechHelpChatMobile> second = qobject_cast<TechHelpChatMobile *>(rig.screen->techHelpWin());
        QVERIFY(second && second != first && second->isOpen());
        QCOMPARE(second->techUserName, QStringLiteral("Pat"));
        QTRY_VERIFY_WITH_TIMEOUT(!second || !second->isOpen(), 10000);
        QVERIFY(!rig.screen->techHelpWin());
        // Nothing was shown to the user.
        QVERIFY(rig.f.app->navigator()->activeView()->className() == TranscriptHorizontal::CLASS_NAME);
    }
};

QTEST_MAIN(tst_DepositionScreen)
#include "tst_DepositionScreen.moc"
