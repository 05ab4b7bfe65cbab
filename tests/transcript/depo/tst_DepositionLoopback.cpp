// The deposition screen joined to the scripted deposition on the test media
// server over loopback: the pane's history comes from "getDocData", the live
// line from "stenoLine", the relay's lines arrive, saving stores the rows, and
// the recording choice reaches the server while the title waits for the
// server's recording state.
#include "../../shell/ShellFixture.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "rtmp/ConnectionSettings.h"
#include "session/FMSEndpoint.h"
#include "session/ui/RecordingControls.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;

class tst_DepositionLoopback : public QObject {
    Q_OBJECT
private slots:
    void joinedDeposition()
    {
        mediaserver::MediaServer server;
        QVERIFY(server.listen());
        const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
        auto fixture = ScriptedMeeting::loadFixture(dir + QStringLiteral("/deposition.json"));
        QVERIFY2(fixture, fixture ? "" : qPrintable(fixture.error()));
        ScriptedMeeting meeting(server.addApplication(QStringLiteral("depo")), *fixture, dir);
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());

        ShellFixture f;
        transcript::registerDepositionScreens();
        auto store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([store] { return store; });
        auto *ep = new FMSEndpoint(f.app.get(),
                                   amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"},
                                                       {"Meet_MSDefaultPort", "1935"},
                                                       {"Meet_MSDomain", "ms.example.net"},
                                                       {"Meet_MSApplication", "depo"}}),
                                   f.app.get());
        ep->meetingType = QStringLiteral("Deposition");
        ep->userName = QStringLiteral("Dana Defense");
        ep->meetingName = QStringLiteral("Smith v. Jones");
        ep->canReceiveSteno = true;
        ep->canExportSteno = true;
        ep->canRecord = true;
        f.app->o_MediaServer = ep;
        ep->connect();
        QTRY_VERIFY_WITH_TIMEOUT(ep->state() == FMSEndpoint::State::Live, 10000);

        auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        QVERIFY(screen);
        StenoLineModel *rows = screen->transcriptPane()->stenoCtrl->rows();
        // The history of "getDocData": three lines above the live row.
        QTRY_COMPARE_WITH_TIMEOUT(rows->length(), 4, 10000);
        QCOMPARE(rows->at(0).rawdata(), QStringLiteral("Q. Please state your name for the record."));
        QCOMPARE(rows->at(2).rawdata(), QStringLiteral("Q. Where do you live?"));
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
        QTRY_COMPARE_WITH_TIMEOUT(meeting.meetingState()[u"RecState"].toString(), QStringLiteral("start"), 10000);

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
