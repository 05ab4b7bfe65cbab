// The deposition screen joined to the scripted deposition on the test media
// server over loopback: the pane's history comes from "getDocData", the live
// line from "stenoLine", the relay's lines arrive, saving stores the rows, and
// the recording choice reaches the server while the title waits for the
// server's recording state.
#include "DepositionJoin.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "media/Video.h"
#include "rtmp/ConnectionSettings.h"
#include "session/ui/ChatWin.h"
#include "session/ui/MultiUserList.h"
#include "session/ui/RecordingControls.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"

#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;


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
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());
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
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());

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

        f.app->navigator()->popAll();
        f.app->o_MediaServer = nullptr;
        ep->disconnect();
        delete ep;
        meetingApp_Tellarion_Android::setTranscriptStoreMaker({});
        rtmp::ConnectionSettings::defaults().remap.clear();
    }
};

QTEST_MAIN(tst_DepositionLoopback)
#include "tst_DepositionLoopback.moc"
