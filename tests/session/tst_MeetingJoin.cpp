// Endpoints joining the scripted standard and deposition meetings on
// loopback: the initial data in order, streams, views, chat, mutes,
// departures, exhibits, recording and the transcript relay under its right.
#include "MeetingRig.h"
#include "ServerClient.h"
#include "rtmp/SharedObject.h"
#include "rtmp/Stream.h"

#include <QtTest>

using namespace session;
using amf::Value;
using Participant = MeetingRig::Participant;

namespace {

constexpr int kWaitMs = 10000;

// Whether `wanted` occurs in `journal` in this order (other entries between).
bool inOrder(const QStringList &journal, const QStringList &wanted)
{
    qsizetype at = 0;
    for (const QString &w : wanted) {
        at = journal.indexOf(w, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

QStringList streamsOf(FMSEndpoint &e)
{
    QStringList out;
    for (const Value &entry : e.incomingStreamNames())
        out << entry[u"stream"].toString();
    return out;
}

Value pair(const char *label, const Value &data)
{
    return Value::record({{"label", label}, {"data", data}});
}

} // namespace

class TestMeetingJoin : public QObject {
    Q_OBJECT
private slots:
    void standardMeeting();
    void depositionMeeting();
};

void TestMeetingJoin::standardMeeting()
{
    MeetingRig rig(QStringLiteral("standard.json"));
    QObject hostMic, guestMic;
    Participant &host = rig.add(QStringLiteral("Hana Host"), QStringLiteral("Standard"));
    host.endpoint->canHost = true;
    host.endpoint->canReceiveAudio = host.endpoint->canReceiveVideo = true;
    host.endpoint->userMicrophone = &hostMic;
    host.endpoint->hasMic = true;
    host.endpoint->initMicOn = true;
    QVERIFY(rig.join(host));
    Participant &guest = rig.add(QStringLiteral("Gus Guest"), QStringLiteral("Standard"));
    guest.endpoint->canDownload = true;
    guest.endpoint->canReceiveVideo = true;
    guest.endpoint->userMicrophone = &guestMic;
    guest.endpoint->hasMic = true;
    guest.endpoint->initMicOn = true;
    QVERIFY(rig.join(guest));
    FMSEndpoint &h = *host.endpoint;
    FMSEndpoint &g = *guest.endpoint;
    QCOMPARE(h.userID(), QStringLiteral("u-1"));
    QCOMPARE(g.userID(), QStringLiteral("u-2"));

    // The initial data in order: the state takes up the web video (step 6),
    // the records make Enzo known without a tile event (7), the information
    // sets the mobile profile (8), the own audio starts (10), the first
    // screen is asked for (11).
    QVERIFY2(inOrder(host.journal, {"Meeting:SwitchView:WVP", "Meeting:UsersNew:u-3", "Meeting:VideoProfileDefaultChanged:3",
                                    "Meeting:WebcamVoipStarted:u-1", "Meeting:SwitchView:WVP"}),
             qPrintable(host.journal.join(u'\n')));
    QVERIFY(!host.journal.contains("Meeting:WebcamNew:u-3-encoder"));
    QVERIFY(h.wvp());
    QCOMPARE(h.getWVPSource(), QStringLiteral("rtmp://ms.example.net/vod/intro.flv"));
    QVERIFY(h.hasSWAudio() && h.hasSWVideo());
    QCOMPARE(h.getAspectRatio("u-3"), QStringLiteral("16:9"));
    QCOMPARE(h.getUser("u-3-encoder").value()[u"hasVideoStream"].toBool(), true);

    // The host learns of the guest outside the initial data: a tile event.
    QVERIFY(host.waitFor("Meeting:WebcamNew:u-2"));
    QVERIFY(host.seen("UsersNew").contains("u-2"));

    // Both publish; the guest plays the others in connection order
    // (Enzo and his encoder at order 1, the host at 2).
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-1") && rig.app->stream("u-1")->isPublished(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-2") && rig.app->stream("u-2")->isPublished(), kWaitMs);
    const QStringList order = streamsOf(g);
    QCOMPARE(order.size(), 3);
    QCOMPARE(order.last(), QStringLiteral("u-1"));
    QVERIFY(order.mid(0, 2).contains("u-3") && order.mid(0, 2).contains("u-3-encoder"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("u-1")->playerCount() == 1, kWaitMs);

    // The encoder's recorded stream reaches the guest once its video is asked for.
    int frames = 0;
    connect(g.stream("u-3-encoder"), &rtmp::Stream::videoTag, this, [&] { ++frames; });
    g.muteIncomingVideoStream("u-3-encoder", false);
    QTRY_VERIFY_WITH_TIMEOUT((rig.clock.advance(100), frames >= 3), kWaitMs);

    // "fileshareData" is open only for the guest, who may download.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->sharedObject("fileshareData")
                                 && rig.app->sharedObject("fileshareData")->subscriberCount() == 1, kWaitMs);
    QVERIFY(!h.fileShare());
    rig.app->sharedObject("fileshareData")
        ->setSlot("list", Value::list({Value::record({{"id", 7}, {"path", "/a"}, {"owner", "u-1"}, {"filename", "a.pdf"}})}));
    QVERIFY(guest.waitFor("Meeting:DownloadListChanged:"));
    QTRY_COMPARE_WITH_TIMEOUT(g.fileList().size(), 1, kWaitMs);
    QVERIFY(h.fileList().isEmpty());

    // "flvPos" is taken up once, by those who do not control the video.
    mediaserver::ServerSharedObject *pos = rig.app->useSharedObject("flvPos", false);
    QTRY_COMPARE_WITH_TIMEOUT(pos->subscriberCount(), 2, kWaitMs);
    // Each slot arrives as its own sync; the one naming the video comes last.
    pos->setSlot("VidController", "u-3");
    pos->setSlot("State", "Play");
    pos->setSlot("Pos", 31.5);
    pos->setSlot("Video", "rtmp://ms.example.net/vod/intro.flv");
    QVERIFY(guest.waitFor("WebVideo:PositionChange:31.5"));
    QVERIFY(g.isVidSynced());
    pos->setSlot("Pos", 40.0);
    QVERIFY(host.waitFor("WebVideo:PositionChange:31.5"));
    QTest::qWait(50);
    QVERIFY(!guest.journal.contains("WebVideo:PositionChange:40"));

    // Chat: a public line reaches everyone, a private one only its addressee,
    // kept under the sender's id as the meeting names it.
    g.callFMServer("sendChat", std::nullopt, {Value::list({"_ALL_"}), FMSEndpoint::chatLine(g.userName, "hello: all")});
    g.callFMServer("sendChat", std::nullopt, {Value::list({"u-1"}), FMSEndpoint::chatLine(g.userName, "<psst>")});
    QVERIFY(host.waitFor("Meeting:PrivateChatNew:Gus Guest: &lt;psst>\n"));
    QVERIFY(guest.waitFor("Meeting:ChatNew:Gus Guest: hello&#58; all\n"));
    QCOMPARE(h.publicChatHistory().size(), 1);
    QCOMPARE(h.chatAndAlertHistory().first().message, QStringLiteral("Gus Guest: hello&#58; all\n"));
    QVERIFY(h.getPrivateChatHistory("u-2"));
    QCOMPARE(h.getPrivateChatHistory("u-2")->first().message, QStringLiteral("Gus Guest: &lt;psst>\n"));
    QVERIFY(!g.getPrivateChatHistory("u-2") && guest.seen("PrivateChatNew").isEmpty());

    // The host mutes the guests: the guest's audio stops and it is told.
    QVERIFY(!g.micMuted);
    h.callFMServer("sendUpdateMeetingState", std::nullopt, {Value::list({pair("Audio", "Mute"), pair("Mute", true)})});
    QVERIFY(guest.waitFor("Meeting:MicrophoneMuteChange:true"));
    QVERIFY(g.guestMuted && g.micMuted);
    QVERIFY(inOrder(guest.journal, {"Meeting:WebcamVoipEnded:u-2", "Meeting:MicrophoneLockChange:false",
                                    "Meeting:MicrophoneMuteChange:true"}));
    g.sendAudioStream(); // refused while muted by the host
    QVERIFY(g.micMuted);

    // A departure refreshes the participants and removes the tile.
    g.disconnect();
    QVERIFY(host.waitFor("Meeting:WebcamDelete:u-2"));
    QVERIFY(inOrder(host.journal, {"Meeting:UsersRefreshAll:", "Meeting:WebcamDelete:u-2"}));
    QVERIFY(!streamsOf(h).contains("u-2"));
    QVERIFY(!h.getUser("u-2"));
    QTRY_VERIFY_WITH_TIMEOUT(h.users().size() == 2, kWaitMs); // Enzo and the host
}

void TestMeetingJoin::depositionMeeting()
{
    MeetingRig rig(QStringLiteral("deposition.json"));
    Participant &dana = rig.add(QStringLiteral("Dana Defense"), QStringLiteral("Deposition"));
    dana.endpoint->canHost = true;
    dana.endpoint->canReceiveSteno = true;
    dana.endpoint->chatGroupID = 1;
    Participant &walt = rig.add(QStringLiteral("Walt Witness"), QStringLiteral("Deposition"));
    walt.endpoint->canReceiveSteno = true;
    walt.endpoint->chatGroupID = 1;
    Participant &olga = rig.add(QStringLiteral("Olga Opposing"), QStringLiteral("Deposition"));
    olga.endpoint->canExhibit = true;
    olga.endpoint->chatGroupID = 2;
    for (Participant *p : {&dana, &walt, &olga})
        QVERIFY(rig.join(*p));
    FMSEndpoint &w = *walt.endpoint;

    // A running desktop share does not take a deposition's screen.
    QCOMPARE(walt.seen("SwitchView").last(), QStringLiteral("Transcript"));
    QVERIFY(w.vtl());
    QCOMPARE(w.witness, QStringLiteral("Walt Witness"));
    // Walt's chat group: Dana, once Olga's arrival refreshed the list.
    QTRY_COMPARE_WITH_TIMEOUT(w.users().size(), 4, kWaitMs);
    QCOMPARE(w.chatGroupMembers.size(), 1);
    QCOMPARE(w.chatGroupMembers.first()[u"data"].toString(), QStringLiteral("d-1"));

    // An exhibit that Olga starts and ends: the end names her as controller,
    // so she and the host stop it and the witness closes it.
    olga.endpoint->callFMServer("sendUpdateMeetingState", std::nullopt,
                                {Value::list({pair("Exhibit", "Start Exhibit"), pair("Exhibit_Title", "Ex. 1"),
                                              pair("Exhibit_Editors", "d-2,d-30"),
                                              pair("Exhibit_File", Value::record({{"id", 5}}))})});
    QTRY_VERIFY_WITH_TIMEOUT(w.exhibit(), kWaitMs);
    QCOMPARE(w.exhibitObject()[u"canEdit"].toBool(), true);
    QCOMPARE(w.exhibitObject()[u"isController"].toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(dana.endpoint->exhibitObject()[u"isController"].toBool(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(olga.endpoint->exhibitObject()[u"canEdit"] == Value(false), kWaitMs);
    olga.endpoint->callFMServer("sendUpdateMeetingState", std::nullopt, {Value::list({pair("Exhibit", "End Exhibit")})});
    QTRY_VERIFY_WITH_TIMEOUT(!walt.seen("CloseExhibit").isEmpty(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!olga.seen("StopExhibit").isEmpty() && !dana.seen("StopExhibit").isEmpty(), kWaitMs);
    QVERIFY(walt.seen("StopExhibit").isEmpty() && olga.seen("CloseExhibit").isEmpty());
    QVERIFY(!w.exhibit());
    QCOMPARE(w.exhibitObject()[u"isController"].toBool(), false);

    // Recording: the host's controls come back as the state's events; a
    // guest's are refused by the meeting.
    olga.endpoint->callFMServer("startRecording");
    dana.endpoint->callFMServer("startRecording");
    QVERIFY(walt.waitFor("Depo:StartRecording:start"));
    QVERIFY(w.recording() && !w.recordingPaused());
    dana.endpoint->callFMServer("pauseRecording");
    QVERIFY(walt.waitFor("Depo:PauseRecording:pause"));
    QVERIFY(!w.recording() && w.recordingPaused());
    QCOMPARE(walt.seen("StartRecording").size(), 1);

    // The transcript so far, then lines and replaces while the right holds.
    Value history;
    w.callFMServer("getDocData", FMSEndpoint::AnswerHandler{[&](const Value &v) { history = v; }, {}});
    QTRY_COMPARE_WITH_TIMEOUT(history.size(), 3, kWaitMs);
    rig.meeting->addLine(Value::record({{"buffer", "A. On Elm Street."}, {"xtime", 1000}}));
    rig.meeting->replaceLines(Value(400.0), Value(900), {Value::record({{"buffer", "A. Walter Witness."}, {"xtime", 400}})});
    QTRY_COMPARE_WITH_TIMEOUT(walt.seen("SectionalReplace").size(), 1, kWaitMs);
    // Sent as a double and an integer, both arrive as integers.
    QVERIFY2(walt.seen("SectionalReplace").first().contains(R"(["start",{"int":400}],["end",{"int":900}],["data",{"array":[)"),
             qPrintable(walt.seen("SectionalReplace").first()));
    QCOMPARE(walt.seen("AddLine").size(), 1);
    QVERIFY(olga.seen("AddLine").isEmpty()); // Olga does not hold the right

    // The same withdrawal addressed to Dana changes nothing for Walt; the one
    // addressed to Walt stops his relay.
    rig.meeting->singleUpdate("d-1", "ReceiveSteno", 0);
    QVERIFY(dana.waitFor("Depo:DisableSteno:"));
    QVERIFY(w.canReceiveSteno);
    rig.meeting->singleUpdate("d-2", "ReceiveSteno", "0");
    QVERIFY(walt.waitFor("Depo:DisableSteno:"));
    rig.meeting->addLine(Value::record({{"buffer", "Q. Thank you."}, {"xtime", 1100}}));
    rig.meeting->globalReplace("Elm", "Oak");
    rig.meeting->removeLiveLine();
    rig.meeting->singleUpdate("d-3", "CanExhibit", 0); // a probe that reaches Olga after them
    QTRY_VERIFY_WITH_TIMEOUT(!olga.seen("DisableExhibit").isEmpty(), kWaitMs);
    QTest::qWait(50);
    QCOMPARE(walt.seen("AddLine").size(), 1);
    QVERIFY(walt.seen("GlobalReplace").isEmpty() && walt.seen("RmvLine").isEmpty());
}

QTEST_GUILESS_MAIN(TestMeetingJoin)
#include "tst_MeetingJoin.moc"
