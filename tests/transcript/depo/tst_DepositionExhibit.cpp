// The deposition screen's live exhibit panel driven by the scripted
// deposition's exhibit meeting state over loopback: the panel covers the
// panes on a start (or at once when the screen is made while one runs),
// follows updates naming participants nobody knows, and the controller's
// Stop, Stamp and Submit act through it; only Stop reaches the server. And
// what a turned window does to the screen's pop-overs.
#include "DepositionJoin.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "SupportDesk.h"
#include "rtmp/ConnectionSettings.h"
#include "session/DepoEvent.h"
#include "session/ui/MultiUserList.h"
#include "shell/MessagePopup.h"
#include "exhibits/live/Exhibits.h"
#include "exhibits/live/LiveScreens.h"
#include "exhibits/live/WhiteboardCanvas.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "ui/Callout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;
using session::DepoEvent;

namespace {
const QString kPanelClass = QStringLiteral("com.brevaxis.components.Exhibits");

// The scripted deposition on a loopback media server, the app joined to it
// as Dana Defense, every call the server receives kept in order.
struct ExhibitRig {
    QTemporaryDir tmp;
    mediaserver::MediaServer server;
    std::unique_ptr<ScriptedMeeting> meeting;
    QList<std::pair<QString, QList<amf::Value>>> calls;
    std::unique_ptr<ShellFixture> f;
    FMSEndpoint *ep = nullptr;

    // `edit` changes the fixture's text before the server loads it.
    bool start(const std::function<void(QString &)> &edit = {})
    {
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        QFile in(dir + QStringLiteral("/deposition.json"));
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QString json = QString::fromUtf8(in.readAll());
        if (edit)
            edit(json);
        QFile out(tmp.filePath(QStringLiteral("depo-exhibit.json")));
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(json.toUtf8());
        out.close();
        auto fixture = ScriptedMeeting::loadFixture(out.fileName());
        if (!fixture || !server.listen())
            return false;
        mediaserver::ServerApplication &app = server.addApplication(QStringLiteral("depo"));
        meeting = std::make_unique<ScriptedMeeting>(app, *fixture, dir);
        QObject::connect(&app, &mediaserver::ServerApplication::callReceived, &app,
                         [this](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &args) {
                             calls.append({name, args});
                         });
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());
        f = std::make_unique<ShellFixture>();
        transcript::registerDepositionScreens();
        exhibits::registerLiveScreens();
        f->app->window()->resize(1280, 800);
        ep = joinDeposition(*f);
        return true;
    }
    ~ExhibitRig()
    {
        if (f) {
            f->app->navigator()->popAll();
            f->app->o_MediaServer = nullptr;
        }
        if (ep)
            ep->disconnect();
        delete ep;
        rtmp::ConnectionSettings::defaults().remap.clear();
    }
    TranscriptHorizontal *pushScreen() const
    {
        return qobject_cast<TranscriptHorizontal *>(f->app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
    }
    // The "sendUpdateMeetingState" calls from the index `from` on.
    QList<QList<amf::Value>> stateCalls(qsizetype from = 0) const
    {
        QList<QList<amf::Value>> out;
        for (qsizetype i = from; i < calls.size(); ++i) {
            if (calls[i].first == u"sendUpdateMeetingState")
                out << calls[i].second;
        }
        return out;
    }
};

Exhibits *panelOf(TranscriptHorizontal *screen)
{
    return qobject_cast<Exhibits *>(screen->g_exhibits.data());
}
QString selectedTool(Exhibits *panel)
{
    auto *c = dynamic_cast<WhiteboardCanvas *>(panel->o_Whiteboard());
    return c ? c->board().selectedTool() : QString();
}

void saveShot(QWidget *window, const QString &name)
{
    QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
    QVERIFY(window->grab().save(QStringLiteral(TELL_BINARY_DIR "/screenshots/%1-%2x%3.png").arg(name).arg(window->width()).arg(window->height())));
}

// True when the callout sits against its button, inside the window: across
// it over the button's middle (the bar's buttons move sideways as the window
// turns).
bool pointsAt(const ui::Callout *co, const QWidget *button)
{
    const QWidget *layer = co->parentWidget();
    const QRect b(button->mapTo(layer, QPoint(0, 0)), button->size());
    const QRect c = co->geometry();
    return c.left() <= b.center().x() && b.center().x() <= c.right() && layer->rect().contains(c);
}
} // namespace

class tst_DepositionExhibit : public QObject {
    Q_OBJECT
private slots:
    void exhibitStartedByAnotherParticipant()
    {
        ExhibitRig rig;
        QVERIFY(rig.start());
        // Dana joins as a host (the fixture's host), so she controls any exhibit.
        rig.ep->canHost = true;
        QTRY_VERIFY_WITH_TIMEOUT(rig.ep->state() == FMSEndpoint::State::Live, 10000);
        TranscriptHorizontal *screen = rig.pushScreen();
        QVERIFY(screen);
        QVERIFY(!screen->g_exhibits);
        QVERIFY(screen->svn_Main->isVisible());

        // Olga starts an exhibit; the markup users name one nobody knows.
        const amf::Value file = amf::Value::record({{"XF_ID", 7}, {"XFUser_Filename", "scan.final.pdf"}});
        rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("Start Exhibit"))},
                                         {QStringLiteral("Exhibit_Title"), amf::Value(QStringLiteral("Exhibit 12"))},
                                         {QStringLiteral("Exhibit_File"), file},
                                         {QStringLiteral("Exhibit_Editors"), amf::Value(QStringLiteral("d-1,d-77"))}},
                                        QStringLiteral("d-3"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->g_exhibits, 10000);
        QPointer<Exhibits> panel = panelOf(screen);
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QStringLiteral("g_exhibits"));
        QCOMPARE(panel->o_FileDetails[u"XFUser_Filename"].toString(), QStringLiteral("scan.final.pdf"));
        QVERIFY(panel->canEdit()); // d-1 is named
        QVERIFY(!panel->b_ShowPages);
        // The panel takes the whole content area; the panes are out of the layout.
        QVERIFY(!screen->svn_Main->isVisible());
        QTRY_VERIFY(screen->g_exhibits->height() >= screen->content->height() - 2);
        QCOMPARE(screen->g_exhibits->width(), screen->content->width());
        saveShot(rig.f->window(), QStringLiteral("deposition-exhibit"));

        // An update naming an unknown participant: the panel follows it, the screen stays.
        rig.meeting->updateMeetingState({{QStringLiteral("Exhibit_Editors"), amf::Value(QStringLiteral("d-99,d-1"))}},
                                        QStringLiteral("d-3"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ep->exhibitObject()[u"editorsList"].toString() == QStringLiteral("d-99,d-1"), 10000);
        QVERIFY(panel->canEdit());
        QVERIFY(panel->b_Scrolling);
        QCOMPARE(screen->g_exhibits.data(), static_cast<QWidget *>(panel.data()));

        // The exhibits button gives the host the options, with only the
        // known participant marked.
        QVERIFY(rig.ep->exhibitObject()[u"isController"].toBool());
        screen->btn_Exhibits->click();
        QVERIFY(screen->exhibitOptions());
        QVERIFY(!screen->exhibitBrowserWin());
        QCOMPARE(screen->li_UserList->selectedList(), QStringLiteral("d-1"));

        // Stamp arms the stamp tool and Submit asks the file storage (this
        // deposition's account has no domain: refused, and said so); both
        // close the options and send nothing to the media server, so the
        // next state change is Stop's.
        const qsizetype before = rig.calls.size();
        for (const QString &button : {QStringLiteral("btn_StampExhibit"), QStringLiteral("btn_SubmitExhibit")}) {
            if (!screen->exhibitOptions())
                screen->btn_Exhibits->click();
            screen->exhibitOptions()->findChild<QPushButton *>(button)->click();
            QVERIFY2(!screen->exhibitOptions(), qPrintable(button));
        }
        QCOMPARE(selectedTool(panel), QStringLiteral("exhibitStamp"));
        QVERIFY(!panel->lastSubmitMessage().isEmpty());
        screen->btn_Exhibits->click();
        screen->exhibitOptions()->findChild<QPushButton *>(QStringLiteral("btn_StopExhibit"))->click();
        QVERIFY(!screen->exhibitOptions());
        // The panel does not go by itself: only the server's answer ends it.
        QVERIFY(screen->g_exhibits);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.stateCalls(before).isEmpty(), 10000);
        const QList<amf::Value> stop = rig.stateCalls(before).first();
        QCOMPARE(stop.value(0).size(), 1);
        QCOMPARE(stop.value(0).at(0)[u"label"].toString(), QStringLiteral("Exhibit"));
        QCOMPARE(stop.value(0).at(0)[u"data"].toString(), QStringLiteral("End Exhibit"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->g_exhibits, 10000);
        QCOMPARE(rig.meeting->meetingState()[u"Exhibit"].toString(), QStringLiteral("End Exhibit"));
        QVERIFY(screen->svn_Main->isVisible());
        QVERIFY(screen->vn_Steno->isVisible());
        QTRY_VERIFY(!panel); // let go

        // A second exhibit opens a new panel, and only one.
        rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("Start Exhibit"))},
                                         {QStringLiteral("Exhibit_Title"), amf::Value(QStringLiteral("Contract"))}},
                                        QStringLiteral("d-3"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->g_exhibits, 10000);
        QVERIFY(panelOf(screen));
        QCOMPARE(screen->content->findChildren<Exhibits *>().size(), 1);

        // Olga ends it while Dana's options are open: the panel goes, the
        // options stay, and their Stop has nothing left to end.
        screen->btn_Exhibits->click();
        QVERIFY(screen->exhibitOptions());
        rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("End Exhibit"))}}, QStringLiteral("d-3"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->g_exhibits, 10000);
        const qsizetype ended = rig.calls.size();
        screen->exhibitOptions()->findChild<QPushButton *>(QStringLiteral("btn_StopExhibit"))->click();
        QVERIFY(!screen->exhibitOptions());
        // The next state change the server gets is a later mark, not a stop.
        screen->toggleExhibitOptions();
        screen->li_UserList->tapRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.stateCalls(ended).isEmpty(), 10000);
        QCOMPARE(rig.stateCalls(ended).first().value(0).at(0)[u"label"].toString(), QStringLiteral("Exhibit_Editors"));
        screen->toggleExhibitOptions();
    }

    // The screen made while an exhibit runs that a participant nobody knows
    // started; Dana is no host here, so the exhibit is not hers to control.
    void screenMadeWhileAnExhibitRuns()
    {
        ExhibitRig rig;
        QVERIFY(rig.start([](QString &json) {
            json.replace(json.indexOf(QStringLiteral("[\"IsHost\", true]")), 16, QStringLiteral("[\"IsHost\", false]"));
            json.replace(QStringLiteral("[\"Alert\", \"\"],"),
                         QStringLiteral("[\"Alert\", \"\"], [\"Exhibit\", \"Start Exhibit\"], [\"Exhibit_Controller\", \"d-99\"], "
                                        "[\"Exhibit_Title\", \"Deed\"], [\"Exhibit_Editors\", \"d-99\"],"));
        }));
        QTRY_VERIFY_WITH_TIMEOUT(rig.ep->state() == FMSEndpoint::State::Live, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rig.ep->exhibit(), 10000);
        TranscriptHorizontal *screen = rig.pushScreen();
        QVERIFY(screen);
        QVERIFY(screen->g_exhibits);
        QVERIFY(!screen->svn_Main->isVisible());
        QVERIFY(panelOf(screen));
        QVERIFY(!panelOf(screen)->canEdit());
        QVERIFY(panelOf(screen)->toolbox_tg->isHidden());
        QVERIFY(!rig.ep->exhibitObject()[u"isController"].toBool());
        // Not the controller: the exhibits button gives the browser.
        screen->btn_Exhibits->click();
        QVERIFY(screen->exhibitBrowserWin());
        QVERIFY(!screen->exhibitOptions());
        screen->btn_Exhibits->click();
        QVERIFY(!screen->exhibitBrowserWin());

        // Olga is not its controller: the server refuses her stop.
        rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("End Exhibit"))}}, QStringLiteral("d-3"));
        QVERIFY(rig.meeting->log().last().contains(QStringLiteral("not the controller")));
        QVERIFY(screen->g_exhibits);
        // The server ends it; for Dana it closes: the panes come back.
        rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("End Exhibit"))}});
        QTRY_VERIFY_WITH_TIMEOUT(!screen->g_exhibits, 10000);
        QVERIFY(screen->svn_Main->isVisible());
    }

    // Turning the window between landscape and portrait: the pop-overs point
    // at their buttons again, a notice fits the narrower window and the
    // tech-support window takes the screens' width, centred.
    void turnedWindowMovesThePopovers()
    {
        ExhibitRig rig;
        QVERIFY(rig.start());
        QTRY_VERIFY_WITH_TIMEOUT(rig.ep->state() == FMSEndpoint::State::Live, 10000);
        TranscriptHorizontal *screen = rig.pushScreen();
        QVERIFY(screen);
        QWidget *window = rig.f->window();
        screen->btn_OpenRecording->click();
        screen->btn_Exit->click();
        rig.ep->raise(DepoEvent(DepoEvent::NEW_HOST_NOTIFICATION, amf::Value(QStringLiteral("The court reporter is going off the record."))));
        mediaserver::SupportDesk desk(rig.server.addApplication(QStringLiteral("help")), QStringLiteral("rtmp://127.0.0.1/help"));
        rig.ep->raise(DepoEvent(DepoEvent::BEGIN_TECH_HELP,
                                amf::Value::record({{"s_TechHelpPath", "rtmp://127.0.0.1/help"}, {"s_TechUserName", "Tess"}})));
        QTRY_VERIFY_WITH_TIMEOUT(screen->techHelpWin() && screen->techHelpWin()->isVisible(), 10000); // accepted
        ui::Callout *recording = screen->recordingWin();
        ui::Callout *exitQuestion = screen->exitQuestion();
        QVERIFY(recording && exitQuestion && screen->techHelpWin());
        QCOMPARE(screen->notices().size(), 1);
        auto *notice = qobject_cast<MessagePopup *>(screen->notices().first());
        QVERIFY(notice);

        // Placed once the loop has turned (the pop-overs finish their
        // creation then), as opened, then turned twice.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(1280, 800)}) {
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            window->resize(size);
            QTRY_COMPARE(window->size(), size);
            QTRY_VERIFY2(pointsAt(recording, screen->btn_OpenRecording), qPrintable(at));
            QVERIFY2(pointsAt(exitQuestion, screen->btn_Exit), qPrintable(at));
            QTRY_COMPARE(screen->techHelpWin()->width(), rig.f->app->navigator()->width());
            const QRect help = screen->techHelpWin()->geometry();
            QVERIFY2(qAbs(help.center().x() - window->width() / 2) <= 2, qPrintable(at));
            const QRect n = notice->geometry();
            QVERIFY2(n.left() >= 0 && n.right() < window->width(), qPrintable(at));
            QVERIFY2(notice->lbl_Message->width() <= window->width() - 100, qPrintable(at));
            saveShot(window, QStringLiteral("deposition-turned"));
        }

        // Sending one's own camera keeps the window landscape.
        rig.f->app->navigator()->popAll();
        rig.ep->hasVideo = true;
        QVERIFY(rig.ep->hasSWVideo() && rig.ep->canToggleCam);
        window->resize(1280, 800);
        QVERIFY(rig.pushScreen());
        window->resize(800, 1280);
        QTRY_COMPARE(window->size(), QSize(1280, 800));
    }
};

QTEST_MAIN(tst_DepositionExhibit)
#include "tst_DepositionExhibit.moc"
