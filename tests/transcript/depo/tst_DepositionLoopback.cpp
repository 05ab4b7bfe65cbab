// The deposition screen joined to the scripted deposition on the test media
// server over loopback: the pane's history comes from "getDocData", the live
// line from "stenoLine", the relay's lines arrive, saving stores the rows, the
// recording choice reaches the server while the title waits for the server's
// recording state, and group and private chat go round with a second
// participant (a bare RTMP client joined as the witness).
#include "DepositionJoin.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "media/Video.h"
#include "rtmp/ClientObject.h"
#include "rtmp/Connection.h"
#include "rtmp/ConnectionSettings.h"
#include "session/ui/ChatWin.h"
#include "session/ui/MultiUserList.h"
#include "session/ui/RecordingControls.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/ChatText.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "clock/Clock.h"
#include "session/DepoEvent.h"
#include "ui/ViewRegistry.h"

#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>

using brevaxis::views::ChatWin;
using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;

namespace {
// A second participant: a bare client that keeps the server's calls.
struct Peer : rtmp::ClientObject {
    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *) override
    {
        calls.append({name, args});
        return true;
    }
    QList<QList<amf::Value>> callsOf(const QString &name) const
    {
        QList<QList<amf::Value>> out;
        for (const auto &c : calls) {
            if (c.first == name)
                out << c.second;
        }
        return out;
    }
    void say(const QString &target, const QString &text)
    {
        nc.call(QStringLiteral("sendChat"), {amf::Value::list({amf::Value(target)}), FMSEndpoint::chatLine(QStringLiteral("Walt Witness"), text)});
    }
    QList<std::pair<QString, QList<amf::Value>>> calls;
    rtmp::Connection nc;
};

// The media-server address of the deposition leads to `server`.
void pointRtmpAt(const mediaserver::MediaServer &server)
{
    rtmp::ConnectionSettings::defaults().remap.clear();
    rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());
}

// The scripted deposition of a fixture on a test media server that the
// rtmp remap points at.
struct ScriptedDeposition {
    mediaserver::MediaServer server;
    mediaserver::ServerApplication *app = nullptr;
    std::unique_ptr<ScriptedMeeting> meeting;
    QString error;

    bool start(const QString &fixtureName = QStringLiteral("deposition.json"))
    {
        if (!server.listen())
            return false;
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = ScriptedMeeting::loadFixture(dir + u'/' + fixtureName);
        if (!fixture) {
            error = fixture.error();
            return false;
        }
        app = &server.addApplication(QStringLiteral("depo"));
        meeting = std::make_unique<ScriptedMeeting>(*app, *fixture, dir);
        pointRtmpAt(server);
        return true;
    }
};

// Leaves the joined deposition of `f` and forgets the transcript store.
void leaveDeposition(ShellFixture &f, FMSEndpoint *ep)
{
    f.app->navigator()->popAll();
    f.app->o_MediaServer = nullptr;
    ep->disconnect();
    delete ep;
    meetingApp_Tellarion_Android::setTranscriptStoreMaker({});
    rtmp::ConnectionSettings::defaults().remap.clear();
}

// The preview of the panel anchored at row `row` of the targets, if any.
QLabel *previewAt(ChatWin *chat, int row)
{
    const QRect r = chat->li_ChatViews->visualItemRect(chat->li_ChatViews->item(row));
    for (ui::Callout *c : chat->previews()) {
        if (c->anchor() && c->anchor()->geometry() == r)
            return c->findChild<QLabel *>();
    }
    return nullptr;
}
} // namespace


class tst_DepositionLoopback : public QObject {
    Q_OBJECT
private slots:
    // The witness in the meeting from the start, sending video from a file.
    void webcamsTileShowsDecodedVideo()
    {
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        QFile in(dir + QStringLiteral("/deposition.json"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString json = QString::fromUtf8(in.readAll());
        const qsizetype walt = json.indexOf(QStringLiteral("[\"id\", \"d-2\"],"));
        QVERIFY(walt > 0);
        json.insert(walt, QStringLiteral("[\"present\", true], "));
        const QString noEncoder = QStringLiteral("[\"StreamFMLE\", \"\"]");
        const qsizetype fmle = json.indexOf(noEncoder, walt);
        json.replace(fmle, noEncoder.size(), QStringLiteral("[\"StreamFMLE\", \"d-2-encoder\"]"));
        json.replace(QStringLiteral("[\"phoneBridge\", \"\"]"),
                     QStringLiteral("[\"recordedStreams\", {\"array\": [{\"object\": [[\"name\", \"d-2-encoder\"], [\"file\", \"encoder.flv\"]]}]}], [\"phoneBridge\", \"\"]"));
        QTemporaryDir tmp;
        QFile out(tmp.filePath(QStringLiteral("depo-video.json")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(json.toUtf8());
        out.close();
        auto fixture = ScriptedMeeting::loadFixture(out.fileName());
        QVERIFY2(fixture, fixture ? "" : qPrintable(fixture.error()));

        mediaserver::MediaServer server;
        QVERIFY(server.listen());
        ScriptedMeeting meeting(server.addApplication(QStringLiteral("depo")), *fixture, dir);
        pointRtmpAt(server);
        ShellFixture f;
        transcript::registerDepositionScreens();
        FMSEndpoint *ep = joinDeposition(f);
        QTRY_VERIFY_WITH_TIMEOUT(ep->state() == FMSEndpoint::State::Live, 10000);
        auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        QVERIFY(screen);
        f.app->window()->resize(1280, 800);
        // The tile comes: 72 % transcript, 28 % webcams, the tile painting pictures.
        QTRY_VERIFY_WITH_TIMEOUT(screen->paneLayout().shares().webcamsShown, 15000);
        QCOMPARE(screen->paneLayout().shares().transcript, 72.0);
        QCOMPARE(screen->paneLayout().shares().webcams, 28.0);
        QWidget *tile = screen->vn_Webcams->findChild<QWidget *>(QStringLiteral("videoTile"));
        QVERIFY(tile);
        media::Video *video = ep->getIncomingVideo(QStringLiteral("d-2-encoder"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesShown() > 0, 15000);
        QTRY_VERIFY(tile->height() > 40);
        const QImage shot = tile->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3) {
            for (int x = 0; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        }
        QVERIFY2(colours.size() > 20, qPrintable(QStringLiteral("%1 colours in the tile").arg(colours.size())));
        f.app->navigator()->popAll();
        f.app->o_MediaServer = nullptr;
        ep->disconnect();
        delete ep;
        rtmp::ConnectionSettings::defaults().remap.clear();
    }

    // Group and private chat with a second participant.
    void chatWithASecondParticipant();
    void joiningFromTheSplashShowsOneDepositionScreen();
    void historyNoLongerAwaitedIsDropped_data();
    void historyNoLongerAwaitedIsDropped();

    void joinedDeposition()
    {
        mediaserver::MediaServer server;
        QVERIFY(server.listen());
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = ScriptedMeeting::loadFixture(dir + QStringLiteral("/deposition.json"));
        QVERIFY2(fixture, fixture ? "" : qPrintable(fixture.error()));
        mediaserver::ServerApplication &app = server.addApplication(QStringLiteral("depo"));
        ScriptedMeeting meeting(app, *fixture, dir);
        QList<std::pair<QString, QList<amf::Value>>> calls;
        connect(&app, &mediaserver::ServerApplication::callReceived, this,
                [&calls](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &args) {
                    calls.append({name, args});
                });
        const auto lastCall = [&calls](const QString &name) {
            for (qsizetype i = calls.size() - 1; i >= 0; --i) {
                if (calls[i].first == name)
                    return calls[i].second;
            }
            return QList<amf::Value>{amf::Value(QStringLiteral("none"))};
        };
        pointRtmpAt(server);

        ShellFixture f;
        transcript::registerDepositionScreens();
        auto store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([store] { return store; });
        FMSEndpoint *ep = joinDeposition(f);
        QTRY_VERIFY_WITH_TIMEOUT(ep->state() == FMSEndpoint::State::Live, 10000);

        auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        QVERIFY(screen);
        StenoLineModel *rows = screen->transcriptPane()->stenoCtrl->rows();
        // The history of "getDocData": three lines above the live row.
        QTRY_COMPARE_WITH_TIMEOUT(rows->length(), 4, 10000);
        QCOMPARE(rows->at(0).rawdata(), QStringLiteral("Q. Please state your name for the record."));
        QCOMPARE(rows->at(2).rawdata(), QStringLiteral("Q. Where do you live?"));
        // On screen: the pane's pixels hold drawn text, not one flat colour.
        f.app->window()->resize(1280, 800);
        QTRY_VERIFY(screen->vn_Steno->height() > 200);
        const QImage shot = screen->vn_Steno->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QMap<QRgb, int> colours;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2)
                ++colours[shot.pixel(x, y)];
        }
        const int background = *std::max_element(colours.cbegin(), colours.cend());
        int inked = 0;
        for (auto it = colours.cbegin(); it != colours.cend(); ++it)
            inked += it.value() == background ? 0 : it.value();
        QVERIFY2(inked > 300, qPrintable(QStringLiteral("only %1 text pixels").arg(inked)));

        // The live line from "stenoLine".
        meeting.setLiveLine(QStringLiteral("A. In Spring"), QStringLiteral("10:00:12"), 1, 4);
        QTRY_COMPARE_WITH_TIMEOUT(screen->transcriptPane()->stenoCtrl->lastBuffer(), QStringLiteral("A. In Spring"), 10000);

        // Saving from the pane stores the rows.
        QVERIFY(screen->transcriptPane()->writeTranscriptToDisk());
        const QString id = screen->transcriptPane()->s_TranscriptID();
        QVERIFY(store->readTranscript(id).size() >= 3);
        QCOMPARE(store->readTranscript(id).at(1).rawdata(), QStringLiteral("A. Walt Witness."));

        // The recording choice reaches the server; the title waits for the
        // server's recording state to come back as an event.
        screen->btn_OpenRecording->click();
        auto *panel = screen->recordingWin()->findChild<brevaxis::overlays::RecordingControls *>();
        QVERIFY(panel);
        panel->start_rb->click();
        QVERIFY(!screen->lbl_RecordingStatus->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(meeting.meetingState()[u"RecState"].toString(), QStringLiteral("start"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->lbl_RecordingStatus->isVisible(), 10000);
        QCOMPARE(screen->lbl_RecordingStatus->text(), QStringLiteral("Recording"));


        // The demo buttons send their calls; labels wait for the server.
        ep->isDemo = true;
        screen->setDemoAppearance();
        QCOMPARE(screen->lbl_MeetingName->text(), QStringLiteral("Event Demo"));
        screen->btn_Demo->click();
        screen->btn_PlayPauseVideo->click();
        QCOMPARE(screen->btn_PlayPauseVideo->text(), QStringLiteral("Play")); // asked, not yet answered
        QTRY_COMPARE_WITH_TIMEOUT(lastCall(QStringLiteral("startDemoVid")).value(0).toDouble(), 0.0, 10000);
        screen->btn_MuteVideo->click();
        QCOMPARE(screen->btn_MuteVideo->text(), QStringLiteral("Mute"));
        QTRY_VERIFY_WITH_TIMEOUT(lastCall(QStringLiteral("sendUpdateMeetingState")).value(0).size() == 2, 10000);
        QCOMPARE(lastCall(QStringLiteral("sendUpdateMeetingState")).value(0).at(0)[u"label"].toString(), QStringLiteral("DemoVideoMute"));
        // The server's state comes back: only now the label turns.
        QTRY_COMPARE_WITH_TIMEOUT(screen->btn_MuteVideo->text(), QStringLiteral("Unmute"), 10000);

        // The markup users of the exhibit options: a mark sends the full list.
        screen->toggleExhibitOptions();
        QVERIFY(screen->exhibitOptions() && screen->li_UserList);
        QVERIFY(screen->li_UserList->count() > 0);
        screen->li_UserList->tapRow(0);
        const QString marked = screen->li_UserList->selectedList();
        QVERIFY(!marked.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(lastCall(QStringLiteral("sendUpdateMeetingState")).value(0).at(0)[u"data"].toString(), marked, 10000);
        QCOMPARE(lastCall(QStringLiteral("sendUpdateMeetingState")).value(0).at(0)[u"label"].toString(), QStringLiteral("Exhibit_Editors"));
        screen->toggleExhibitOptions();
        QVERIFY(!screen->exhibitOptions());

        // A group line goes out escaped to "_ALL_" and shows only when it comes back.
        screen->btn_expandChat->setVisible(true);
        screen->btn_expandChat->click();
        QVERIFY(screen->fullChatWin());
        screen->fullChatWin()->chatInput_ti->setText(QStringLiteral("Objection: form <b>"));
        screen->fullChatWin()->btn_Send->click();
        QTRY_COMPARE_WITH_TIMEOUT(lastCall(QStringLiteral("sendChat")).value(1).toString(),
                                  QStringLiteral("<b>Dana Defense:</b> Objection&#58; form &lt;b>\n"), 10000);
        QCOMPARE(lastCall(QStringLiteral("sendChat")).value(0).at(0).toString(), QStringLiteral("_ALL_"));

        leaveDeposition(f, ep);
    }
};

// The fixture's meeting state holds a desktop share, so the first data asks
// for the transcript at the state and again at its end: one deposition
// screen, one history fetch; the share's end and a second start keep it.
void tst_DepositionLoopback::joiningFromTheSplashShowsOneDepositionScreen()
{
    ScriptedDeposition depo;
    QVERIFY2(depo.start(), qPrintable(depo.error));
    int fetches = 0;
    connect(depo.app, &mediaserver::ServerApplication::callReceived, this,
            [&fetches](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &) {
                fetches += name == u"getDocData";
            });

    ShellFixture f;
    transcript::registerDepositionScreens();
    if (!ui::ViewRegistry::instance().contains(QStringLiteral("MeetingAutoJoin")))
        ui::ViewRegistry::instance().add(QStringLiteral("MeetingAutoJoin"), [] { return new ui::View(QStringLiteral("MeetingAutoJoin")); });
    auto store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
    meetingApp_Tellarion_Android::setTranscriptStoreMaker([store] { return store; });
    f.app->start();
    f.app->navigator()->popAll();
    f.app->navigator()->pushView(QStringLiteral("MeetingAutoJoin"));
    FMSEndpoint *ep = joinDeposition(f);
    f.app->announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
    QTRY_VERIFY_WITH_TIMEOUT(ep->state() == FMSEndpoint::State::Live, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.app->navigator()->activeViewName(), QStringLiteral("TranscriptHorizontal"), 10000);
    QCOMPARE(f.app->navigator()->length(), 1);
    auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->activeView());
    QVERIFY(screen);
    QTRY_COMPARE_WITH_TIMEOUT(screen->transcriptPane()->stenoCtrl->rows()->length(), 4, 10000);
    ep->receiveUpdateMeetingState(amf::Value::record({{"Vistrel", "VTL Stop"}}));
    ep->receiveUpdateMeetingState(amf::Value::record({{"Vistrel", "VTL Start"}, {"VistrelVersion", "2"}}));
    QTest::qWait(200);
    QCOMPARE(f.app->navigator()->length(), 1);
    QCOMPARE(f.app->navigator()->activeView(), screen);
    QCOMPARE(fetches, 1);
    leaveDeposition(f, ep);
}

void tst_DepositionLoopback::historyNoLongerAwaitedIsDropped_data()
{
    QTest::addColumn<bool>("withdrawn"); // the right withdrawn, else the wait timed out
    QTest::addRow("after the time-out") << false;
    QTest::addRow("after the transcript right was withdrawn") << true;
}

// "getDocData" answers 20 s late: after the 15 s time-out (or the right's
// withdrawal) the answer, an older snapshot, must not rebuild the rows.
void tst_DepositionLoopback::historyNoLongerAwaitedIsDropped()
{
    QFETCH(bool, withdrawn);
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    ScriptedDeposition depo;
    QVERIFY2(depo.start(), qPrintable(depo.error));
    depo.app->delayAnswers(QStringLiteral("getDocData"), 20000);
    bool asked = false;
    connect(depo.app, &mediaserver::ServerApplication::callReceived, this,
            [&asked](mediaserver::ServerClient *, const QString &name, const QList<amf::Value> &) { asked |= name == u"getDocData"; });
    {
        ShellFixture f;
        transcript::registerDepositionScreens();
        auto store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([store] { return store; });
        FMSEndpoint *ep = joinDeposition(f);
        clock.advance(FMSEndpoint::kFirstRetryWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ep->state() == FMSEndpoint::State::Live, 10000);
        auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        QVERIFY(screen);
        Steno *steno = screen->transcriptPane()->stenoCtrl;
        QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
        QVERIFY(steno->historyPending());
        if (withdrawn) {
            ep->canReceiveSteno = false;
            ep->raise(session::DepoEvent(session::DepoEvent::DISABLE_STENO, amf::Value(QString())));
            QVERIFY(!steno->historyPending());
        } else {
            clock.advance(Steno::kHistoryTimeoutMs);
            QVERIFY(!steno->historyPending());
            steno->lineAdd(amf::Value::record({{"buffer", "Q. Shown since the time-out."}, {"pagenum", 9}, {"linenum", 1}}));
        }
        const QStringList before = [&] {
            QStringList out;
            for (int i = 0; i < steno->rows()->length(); ++i)
                out << steno->rows()->at(i).rawdata();
            return out;
        }();
        clock.advance(5000); // the server answers now
        QTest::qWait(300);
        QStringList after;
        for (int i = 0; i < steno->rows()->length(); ++i)
            after << steno->rows()->at(i).rawdata();
        QCOMPARE(after, before);
        leaveDeposition(f, ep);
    }
    clk::Clock::install(nullptr);
}

void tst_DepositionLoopback::chatWithASecondParticipant()
{
    mediaserver::MediaServer server;
    QVERIFY(server.listen());
    const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
    auto fixture = ScriptedMeeting::loadFixture(dir + QStringLiteral("/deposition.json"));
    QVERIFY2(fixture, fixture ? "" : qPrintable(fixture.error()));
    ScriptedMeeting meeting(server.addApplication(QStringLiteral("depo")), *fixture, dir);
    pointRtmpAt(server);
    ShellFixture f;
    transcript::registerDepositionScreens();
    FMSEndpoint *ep = joinDeposition(f);
    // The user's chat group and its chat right, as the joiner sets them from
    // the gateway.
    ep->chatGroupID = 1;
    ep->chatGroupName = QStringLiteral("Defense");
    ep->canGroupChat = true;
    QTRY_VERIFY_WITH_TIMEOUT(ep->state() == FMSEndpoint::State::Live, 10000);
    auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
    QVERIFY(screen);
    f.app->window()->resize(1280, 800);
    // Opposing counsel, in the other chat group.
    Peer olga;
    olga.nc.setClient(&olga);
    olga.nc.connect(server.url(QStringLiteral("rtmp"), QStringLiteral("depo")), {amf::Value::record({{"UserName", "Olga Opposing"}})});
    QTRY_VERIFY_WITH_TIMEOUT(olga.nc.isConnected() && meeting.presentIds().contains(QStringLiteral("d-3")), 10000);

    // The witness joins; the server puts him in the user's chat group.
    Peer walt;
    walt.nc.setClient(&walt);
    walt.nc.connect(server.url(QStringLiteral("rtmp"), QStringLiteral("depo")), {amf::Value::record({{"UserName", "Walt Witness"}})});
    QTRY_VERIFY_WITH_TIMEOUT(walt.nc.isConnected() && meeting.presentIds().contains(QStringLiteral("d-2")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ep->chatGroupMembers.size() == 1, 10000);
    QCOMPARE(ep->chatGroupMembers.first()[u"data"].toString(), QStringLiteral("d-2"));

    // With the full chat closed, his group line shows in the screen's preview.
    walt.say(QStringLiteral("_ALL_"), QStringLiteral("Ready"));
    QTRY_COMPARE_WITH_TIMEOUT(screen->previewLines(), QStringList{QStringLiteral("Walt Witness:Ready")}, 10000);

    screen->btn_expandChat->click();
    ChatWin *chat = screen->fullChatWin();
    QVERIFY(chat);
    StenoLineModel *log = chat->outputWindow_ta->rows();
    QCOMPARE(chat->li_ChatViews->count(), 2);
    QCOMPARE(chat->li_ChatViews->item(1)->text(), QStringLiteral("Walt Witness"));
    QCOMPARE(log->length(), 1);
    QCOMPARE(log->at(0).text(), QStringLiteral("Walt Witness: Ready"));

    // A group line of ours shows only when the server delivers it back, with
    // the time it was kept.
    chat->chatInput_ti->setText(QStringLiteral("Objection: form"));
    chat->btn_Send->click();
    QCOMPARE(log->length(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(log->length(), 2, 10000);
    QCOMPARE(log->at(1).text(), QStringLiteral("Dana Defense: Objection: form"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d$")).match(log->at(1).timeStamp()).hasMatch());
    QCOMPARE(log->at(1).timeStamp(), brevaxis::views::ChatWinModel::timePrefix(ep->publicChatHistory().last().date).trimmed());
    QTRY_COMPARE_WITH_TIMEOUT(walt.callsOf(QStringLiteral("updateMessages")).size(), 2, 10000);
    QCOMPARE(walt.callsOf(QStringLiteral("updateMessages")).last().value(0).toString(),
             QStringLiteral("<b>Dana Defense:</b> Objection&#58; form\n"));

    // His private line while the group is chosen: a preview over his row,
    // kept under the id the server gave him; the group log stays.
    walt.say(QStringLiteral("d-1"), QStringLiteral("Counsel: a word?"));
    QTRY_VERIFY_WITH_TIMEOUT(previewAt(chat, 1), 10000);
    QCOMPARE(previewAt(chat, 1)->text(), QStringLiteral("Walt Witness: Counsel: a word?\n"));
    QCOMPARE(previewAt(chat, 1)->textFormat(), Qt::PlainText);
    QVERIFY(ep->getPrivateChatHistory(QStringLiteral("d-2")));
    QCOMPARE(log->length(), 2);

    // Picking him shows the private log; our reply shows at once and goes
    // to him alone, kept under his id with his line.
    const QRect waltRow = chat->li_ChatViews->visualItemRect(chat->li_ChatViews->item(1));
    QTest::mouseClick(chat->li_ChatViews->viewport(), Qt::LeftButton, {}, waltRow.center());
    QCOMPARE(screen->lbl_ChatTitle->text(), QStringLiteral("Chat With: Walt Witness (Private)"));
    QCOMPARE(log->length(), 1);
    QCOMPARE(log->at(0).text(), QStringLiteral("Walt Witness: Counsel: a word?"));
    chat->chatInput_ti->setText(QStringLiteral("Yes: <now>"));
    QTest::keyClick(chat->chatInput_ti, Qt::Key_Return);
    QCOMPARE(log->length(), 2);
    QCOMPARE(log->at(1).text(), QStringLiteral("Dana Defense: Yes: <now>"));
    QTRY_COMPARE_WITH_TIMEOUT(walt.callsOf(QStringLiteral("updateMessages")).size(), 3, 10000);
    QCOMPARE(walt.callsOf(QStringLiteral("updateMessages")).last().value(1).at(0).toString(), QStringLiteral("d-2"));
    QCOMPARE(ep->getPrivateChatHistory(QStringLiteral("d-2"))->size(), 2);

    // His next private line lands in the open log; a group line meanwhile
    // previews over the group's row.
    walt.say(QStringLiteral("d-1"), QStringLiteral("Thanks"));
    QTRY_COMPARE_WITH_TIMEOUT(log->length(), 3, 10000);
    walt.say(QStringLiteral("_ALL_"), QStringLiteral("Back in five"));
    QTRY_VERIFY_WITH_TIMEOUT(previewAt(chat, 0), 10000);
    QCOMPARE(log->length(), 3);

    // He leaves: the input row is disabled, nothing is sent, the log stays.
    walt.nc.close();
    QTRY_VERIFY_WITH_TIMEOUT(!chat->Output_hg->isEnabled(), 10000);
    chat->chatInput_ti->setText(QStringLiteral("Still there?"));
    chat->btn_Send->click();
    QTest::keyClick(chat->chatInput_ti, Qt::Key_Return);
    QCOMPARE(chat->chatInput_ti->text(), QStringLiteral("Still there?"));
    QCOMPARE(log->length(), 3);
    QCOMPARE(ep->getPrivateChatHistory(QStringLiteral("d-2"))->size(), 3);
    // Picking the group enables it again, with the whole group log.
    chat->chooseTarget(0);
    QVERIFY(chat->Output_hg->isEnabled());
    QCOMPARE(log->length(), 3);
    QCOMPARE(log->at(2).text(), QStringLiteral("Walt Witness: Back in five"));
    // The other group heard none of it: its own line is the first it gets.
    olga.nc.call(QStringLiteral("sendChat"), {amf::Value::list({amf::Value(QStringLiteral("_ALL_"))}),
                                              FMSEndpoint::chatLine(QStringLiteral("Olga Opposing"), QStringLiteral("Noted"))});
    QTRY_VERIFY_WITH_TIMEOUT(!olga.callsOf(QStringLiteral("updateMessages")).isEmpty(), 10000);
    QCOMPARE(olga.callsOf(QStringLiteral("updateMessages")).size(), 1);
    QCOMPARE(olga.callsOf(QStringLiteral("updateMessages")).first().value(0).toString(), QStringLiteral("<b>Olga Opposing:</b> Noted\n"));

    screen->btn_expandChat->click();
    QVERIFY(!screen->fullChatWin());
    f.app->navigator()->popAll();
    f.app->o_MediaServer = nullptr;
    ep->disconnect();
    delete ep;
    rtmp::ConnectionSettings::defaults().remap.clear();
}

QTEST_MAIN(tst_DepositionLoopback)
#include "tst_DepositionLoopback.moc"
