// The endpoint's meeting rules, one behaviour per test: bad input from the
// server, own rights changed only by updates naming the user, and the edge
// cases of meeting information, state, participants, notices and chat. The
// endpoint is joined to the scripted standard meeting as "Gus Guest" (u-2)
// unless a test needs none.
#include "MeetingRig.h"
#include "FlvFilePublisher.h"
#include "ServerClient.h"
#include "session/ValueRules.h"

#include <QtTest>

using namespace session;
using amf::Value;
using Participant = MeetingRig::Participant;
using Args = QList<Value>;

// Lets a list of amf values travel through QVariant, which addColumn, the row streaming and QFETCH
// need for the Args columns below.
Q_DECLARE_METATYPE(Args)

namespace {

// Upper bound for each wait on the network side. The waits end as soon as their condition holds,
// so only a failing test takes the full ten seconds.
constexpr int kWaitMs = 10000;

// Flattens the endpoint's own rights and mute state into one text, so that a test can compare
// before and after in one step and a mismatch prints the values. A right left out here can change
// without the tests noticing; micMuted, for one, is not in it.
QString rights(const FMSEndpoint &e)
{
    return QStringLiteral("download %1 submitted %2 exhibit %3 steno %4 export %5 group %6 audio %7 video %8 chat %9 "
                          "record %10 mic %11 cam %12 type '%13' swaudio %14 swvideo %15 muted %16")
        .arg(e.canDownload).arg(e.canDownloadSubmitted).arg(e.canExhibit).arg(bool(e.canReceiveSteno))
        .arg(e.canExportSteno).arg(e.canGroupChat).arg(e.canReceiveAudio).arg(e.canReceiveVideo).arg(e.canChat)
        .arg(e.canRecord).arg(e.canToggleMic).arg(e.canToggleCam).arg(e.s_DownloadRestrictType)
        .arg(e.hasSWAudio()).arg(e.hasSWVideo()).arg(e.userMuted);
}

// Builds the record a singleUpdate call carries: who is meant, which field changes and its new
// value. The value keeps the type it is given, so rows can send 1, "0" or false.
Value update(const QString &client, const QString &field, const Value &value)
{
    return Value::record({{"client", client}, {"fieldName", field}, {"fieldValue", value}});
}

// Sends `name` from the meeting to the endpoint of `userId` and waits for
// the endpoint's answer, so that everything before it has been handled.
bool serverCall(MeetingRig &rig, const QString &userId, const QString &name, const Args &args)
{
    // Set by the reply handler and polled by the wait below. A false return therefore means that
    // no answer came within kWaitMs.
    bool answered = false;
    // The client is looked up by user id and used at once, so the user must already be in the
    // meeting under that id.
    rig.meeting->clientOf(userId)->call(name, args, [&](const rtmp::Command &) { answered = true; });
    return QTest::qWaitFor([&] { return answered; }, kWaitMs);
}

} // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around each one, and
// around each row of a data-driven one. State left by a test or row therefore does not reach the
// next, and user ids start afresh from the fixture.
class TestMeetingRules : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void badInputLeavesATraceLine_data();
    void badInputLeavesATraceLine();
    void ownRightsChangeOnlyByUpdatesNamingTheUser_data();
    void ownRightsChangeOnlyByUpdatesNamingTheUser();
    void meetingInformation();
    void meetingStateKeys();
    void webVideoTakeUpKeepsTheRestOfTheRecord();
    void demoVideoTimeIsWhereItPlays();
    void combinedMuteOnTheServersAudioRight();
    void receiveRightsWithdrawnSpareHosts();
    void secondBridgeStreamClosesTheFirst();
    void refusedAdmissionLeaves();
    void notices();
    void chatHistories();
    void ratios_data();
    void ratios();

private:
    // Owns the whole scripted meeting, including the participant that m_guest points to.
    std::unique_ptr<MeetingRig> m_rig;
    // Not owned. It has to stay valid while a test adds further participants, as
    // receiveRightsWithdrawnSpareHosts does before it goes on using the guest.
    Participant *m_guest = nullptr;
};

// A failed check in here makes Qt Test skip the test body, so the tests can rely on a joined guest
// without checking for it.
void TestMeetingRules::init()
{
    m_rig = std::make_unique<MeetingRig>(QStringLiteral("standard.json"));
    m_guest = &m_rig->add(QStringLiteral("Gus Guest"), QStringLiteral("Standard"));
    // Granted before the join so that the guest takes up the cameras already sending. Tests that
    // count incoming streams or withdraw this right start from it.
    m_guest->endpoint->canReceiveVideo = true;
    QVERIFY(m_rig->join(*m_guest));
}

// Runs after failed tests too. The pointer is cleared first because resetting the rig destroys
// what it points to.
void TestMeetingRules::cleanup()
{
    m_guest = nullptr;
    m_rig.reset();
}

// Each row is a call name, its arguments and a piece of text that must turn up in the trace. The
// rows vary one fault at a time: a missing argument, a wrong type, an unknown id, or a bad entry
// inside a good container.
void TestMeetingRules::badInputLeavesATraceLine_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<Args>("args");
    QTest::addColumn<QString>("trace");
    // Ten thousand well-formed entries, P0 with p-0 up to P9999 with p-9999. This row tests size,
    // not shape.
    QList<Value> many;
    for (int i = 0; i < 10000; ++i)
        many << Value::record({{"label", QStringLiteral("P%1").arg(i)}, {"data", QStringLiteral("p-%1").arg(i)}});
    QTest::addRow("a state without its record") << "receiveUpdateMeetingState" << Args{} << "receiveUpdateMeetingState:";
    QTest::addRow("a state that is a text") << "receiveUpdateMeetingState" << Args{"Mute"} << "not a record";
    QTest::addRow("a field update that is a number") << "singleUpdate" << Args{42} << "singleUpdate:";
    QTest::addRow("a field update for an unknown id")
        << "singleUpdate" << Args{update("nobody", "hasVideoStream", true)} << "unknown participant nobody";
    QTest::addRow("a user update that is a text") << "receiveUpdateUser" << Args{"", "x"} << "receiveUpdateUser:";
    QTest::addRow("an unknown identifier")
        << "receiveUpdateUser" << Args{"", Value::record({{"Identifier", "Bogus"}})} << "unknown identifier \"Bogus\"";
    QTest::addRow("a video update for an unknown id")
        << "receiveUpdateUser" << Args{"", Value::record({{"Identifier", "Update Video"}, {"AffectedUser", "nobody"}})}
        << "Update Video for unknown participant nobody";
    QTest::addRow("a participant list that is a number") << "receiveUserList" << Args{5} << "receiveUserList:";
    // Nothing is malformed here, so the expected trace is the count of the list and not a
    // complaint about it.
    QTest::addRow("a 10,000-participant list") << "receiveUserList" << Args{Value::list(many)} << "10000 participants";
    QTest::addRow("records that are a list") << "receiveAllUsers" << Args{Value::list()} << "receiveAllUsers:";
    // The outer value is a record as required; only the entry under x is wrong, so the trace has
    // to name that key.
    QTest::addRow("a record that is a number") << "receiveAllUsers" << Args{Value::record({{"x", 5}})} << "entry of x";
    QTest::addRow("bulk updates that are a text") << "bulkSingleUpdate" << Args{"x"} << "bulkSingleUpdate:";
    QTest::addRow("a replace with texts") << "bulkReplace" << Args{"a", "b", Value::list()} << "bulkReplace:";
    QTest::addRow("a chat line that is a number") << "updateMessages" << Args{5, "x"} << "updateMessages:";
    QTest::addRow("information that is a text") << "receiveMeetingInfo" << Args{"x"} << "receiveMeetingInfo:";
    QTest::addRow("a departure without an id") << "deleteUser" << Args{} << "deleteUser without a user id";
    // The trace has to say which argument is missing, not just that the call failed.
    QTest::addRow("initial data without arguments") << "receiveInitMeetVars" << Args{} << "user id (argument 5)";
}

// Takes a snapshot, sends the bad call and requires a trace line, an unchanged snapshot and a
// connection that still works.
void TestMeetingRules::badInputLeavesATraceLine()
{
    QFETCH(QString, call);
    QFETCH(Args, args);
    QFETCH(QString, trace);
    FMSEndpoint &e = *m_guest->endpoint;
    // Switched on before the snapshot so that a handler falling back to defaults on bad input
    // would show up as a lost right.
    e.canReceiveSteno = true;
    const QString before = rights(e);
    const qsizetype streams = e.incomingStreamNames().size();
    // Bad input must still be answered: an unanswered call would time out here. The answer also
    // means the handler has finished, so the checks below need no further wait.
    QVERIFY(serverCall(*m_rig, "u-2", call, args));
    QVERIFY2(TraceCapture::contains(trace), qPrintable(trace));
    QVERIFY(e.connected());
    QCOMPARE(rights(e), before);
    // Compares the number of streams only. It catches a bad or huge user list that adds or drops
    // cameras.
    QCOMPARE(e.incomingStreamNames().size(), streams);
    QCOMPARE(e.userID(), QStringLiteral("u-2"));
    // The connection still carries calls both ways.
    QVERIFY(serverCall(*m_rig, "u-2", "receiveRecordingStatus", {true}));
    QVERIFY(e.recording());
}

// Each row must move at least one value that rights() prints away from its state after init(), or
// the last check of the test fails. That is why the rows turn some rights on and others off.
void TestMeetingRules::ownRightsChangeOnlyByUpdatesNamingTheUser_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<Args>("about"); // the arguments with "ID" where the participant's id goes
    // ReceiveVideo is the one right withdrawn here, because init() has granted it; the others are
    // granted.
    const Value allRights = Value::record({{"Identifier", "Set Permissions"}, {"AffectedUser", "ID"}, {"ReceiveVideo", false},
                                           {"ReceiveAudio", true}, {"DownloadFile", true}, {"CanExhibit", true},
                                           {"CanDownloadSubmitted", true}, {"Chat", true}, {"Record", true}});
    for (const char *field : {"CanDownload", "CanDownloadSubmitted", "CanExhibit", "ReceiveSteno", "ExportSteno", "HasGroupChat"})
        QTest::addRow("%s 1", field) << "singleUpdate" << Args{update("ID", field, 1)};
    QTest::addRow("DownloadType") << "singleUpdate" << Args{update("ID", "DownloadType", "submitted")};
    QTest::addRow("hasMicrophoneStream 0") << "singleUpdate" << Args{update("ID", "hasMicrophoneStream", 0)};
    // Off arrives as the text "0" here, as false in the next row and as the number 0 in the one
    // after, and each form has to count as off.
    QTest::addRow("HasVideo 0") << "singleUpdate" << Args{update("ID", "HasVideo", "0")};
    QTest::addRow("hasSWVideo 0") << "singleUpdate" << Args{update("ID", "hasSWVideo", false)};
    QTest::addRow("hasSWAudio 0") << "singleUpdate" << Args{update("ID", "hasSWAudio", 0)};
    QTest::addRow("Set Permissions") << "receiveUpdateUser" << Args{"", allRights};
    // MicMuted reaches the snapshot through userMuted, the mute set by the host.
    QTest::addRow("Update Audio") << "receiveUpdateUser"
                                  << Args{"", Value::record({{"Identifier", "Update Audio"}, {"AffectedUser", "ID"}, {"MicMuted", true}})};
}

// Sends the same update three times, differing only in the id it names: twice for other users,
// which must change nothing, then for the guest, which must change something.
void TestMeetingRules::ownRightsChangeOnlyByUpdatesNamingTheUser()
{
    QFETCH(QString, call);
    QFETCH(Args, about);
    FMSEndpoint &e = *m_guest->endpoint;
    // Fills the id into a copy of the row's arguments, so the template stays usable for the next
    // id. The record is the last argument in both kinds of call.
    const auto naming = [&](const QString &id) {
        Args args = about;
        Value &u = args.last();
        // A singleUpdate record names its user under "client" and a receiveUpdateUser record under
        // "AffectedUser", so the key that is present tells which one to fill.
        if (u.contains(u"client"))
            u.set("client", id);
        else
            u.set("AffectedUser", id);
        return args;
    };
    const QString before = rights(e);
    QVERIFY(serverCall(*m_rig, "u-2", call, naming("u-1")));
    QVERIFY(serverCall(*m_rig, "u-2", call, naming("u-3")));
    QCOMPARE(rights(e), before);
    QVERIFY(serverCall(*m_rig, "u-2", call, naming("u-2")));
    // Guards the two checks above: without it, a row whose update is ignored for everybody would
    // pass.
    QVERIFY(rights(e) != before);
}

// Feeds meeting information straight into the endpoint's handler, so its events are in the journal
// when the call returns and no waiting is needed.
void TestMeetingRules::meetingInformation()
{
    FMSEndpoint &e = *m_guest->endpoint;
    QCOMPARE((*e.defaultVideoProfile())[u"VProfile_ID"].toInt(), 3); // the fixture's mobile profile
    QVERIFY(e.canShowGuests && e.canChat && e.canUserList);
    // Drops the events of the join, so the counts below cover only what this test causes.
    m_guest->journal.clear();
    // Chat off and the list still on: one navigation event. No profile key:
    // profile 0 at 320x240, announced once. No guest filter: guests show.
    const Value info = Value::record({{"Meet_EnableChat", "0"}, {"Meet_EnableUserList", "1"}});
    e.receiveMeetingInfo(info);
    // The same record again. The event counts below stay at one only if events follow a change of
    // value and not the arrival of a record.
    e.receiveMeetingInfo(info);
    QCOMPARE(m_guest->seen("NavigationOptionsChange").size(), 1);
    QCOMPARE(m_guest->seen("VideoProfileDefaultChanged"), QStringList{"0"});
    QCOMPARE((*e.defaultVideoProfile())[u"VProfile_Width"].toInt(), 320);
    QVERIFY(!e.canChat && e.canUserList && e.canShowGuests && !e.autoHideUserNames);
    // The one guest-filter rule: the value 1 filters, anything else shows.
    e.receiveMeetingInfo(Value::record({{"Meet_FilterGuestList", "1"}, {"Meet_AutoHideUserName", "1"}, {"Meet_IsDemo", "1"}}));
    QVERIFY(!e.canShowGuests && e.autoHideUserNames && e.isDemo);
    // The rule is checked directly as well: null, "0" and "yes" let guests show, while the number
    // 1 filters them just as the text "1" did above.
    QVERIFY(!filtersGuests(Value()) && !filtersGuests("0") && filtersGuests(1) && !filtersGuests("yes"));
    // A mobile profile switched off without a standard one: profile 0 too.
    e.receiveMeetingInfo(Value::record({{"Meet_MobileVideoProfile", "0"}, {"MobileVideoProfile", Value::record({{"VProfile_ID", 9}})}}));
    // Profile 9 was in the record, but its switch is "0", so it must not be taken.
    QCOMPARE((*e.defaultVideoProfile())[u"VProfile_ID"].toInt(), 0);
}

// Walks through the keys of a meeting state record in one meeting. The steps build on each other:
// the demo video is stopped again before the exhibit steps, and the event counts run from the one
// journal clear at the top.
void TestMeetingRules::meetingStateKeys()
{
    FMSEndpoint &e = *m_guest->endpoint;
    m_guest->journal.clear();
    // Calls the handler directly instead of over the connection, so each step is finished when the
    // lambda returns.
    const auto state = [&](std::initializer_list<amf::Member> members) { e.receiveUpdateMeetingState(Value::record(members)); };
    state({{"Alert", "Break until 2"}});
    // A repeated notice with the same text is not announced again, whereas the repeated RecState
    // below raises its event both times.
    state({{"Alert", "Break until 2"}});
    QCOMPARE(m_guest->seen("NewHostNotification"), QStringList{"Break until 2"});
    QCOMPARE(e.notification, QStringLiteral("Break until 2"));
    state({{"RecState", "start"}});
    state({{"RecState", "start"}});
    QCOMPARE(m_guest->seen("StartRecording").size(), 2);
    QVERIFY(!e.recording()); // a standard meeting reads the server's recording status
    state({{"DemoVideo", "stop"}});
    QCOMPARE(m_guest->seen("DemoVideoStopped"), QStringList{"false"});
    // The first mention of the demo video is a pause, and it still has to bring up the stream. The
    // time loses its fraction: 12.9 is read back as 12.
    state({{"DemoVideo", "pause"}, {"DemoVideoTime", 12.9}});
    QVERIFY(m_guest->journal.contains("Meeting:WebcamNew:/demo/_DEMO_"));
    QVERIFY(e.isDemoVideoPlaying && e.isDemoVideoPaused);
    QCOMPARE(e.getDemoVideoTime(), 12.0);
    // The demo stream goes to the front of the incoming list, ahead of the cameras, and the check
    // after the stop looks at the same place.
    QCOMPARE(e.incomingStreamNames().first()[u"stream"].toString(), QStringLiteral("/demo/_DEMO_"));
    QCOMPARE(e.getUser("/demo/_DEMO_").value()[u"UserName"].toString(), QStringLiteral("Demo Video"));
    state({{"DemoVideo", "start"}, {"DemoVideoMute", 1}});
    QVERIFY(e.isDemoVideoPlaying && !e.isDemoVideoPaused && e.isDemoVideoMuted);
    // Going from pause to start keeps the stream that is there, so it is announced once and not
    // once per state change.
    QCOMPARE(m_guest->seen("WebcamNew").count("/demo/_DEMO_"), 1);
    state({{"DemoVideo", "stop"}});
    QCOMPARE(e.getDemoVideoTime(), 0.0);
    QVERIFY(!e.incomingStreamNames().first()[u"stream"].toString().startsWith("/demo"));
    // Exhibit editors and controllers.
    state({{"Exhibit", "Start Exhibit"}, {"Exhibit_Editors", "u-22,u-2"}});
    // "u-22" begins with "u-2", so the editors have to be compared as whole ids. A plain text
    // search would pass here and then wrongly find an editor in the next step, where only u-22 is
    // listed.
    QVERIFY(e.exhibitObject()[u"canEdit"].toBool() && !e.exhibitObject()[u"isController"].toBool());
    state({{"Exhibit", "Start Exhibit"}, {"Exhibit_Editors", "u-22"}, {"Exhibit_Controller", "u-2"}});
    QVERIFY(!e.exhibitObject()[u"canEdit"].toBool() && e.exhibitObject()[u"isController"].toBool());
    // The second "Start Exhibit" came while the exhibit was open, so it counts as an update: one
    // start and one update for two records.
    QCOMPARE(m_guest->seen("StartExhibit").size(), 1);
    QCOMPARE(m_guest->seen("UpdateExhibit").size(), 1);
    state({{"Exhibit", "End Exhibit"}});
    QCOMPARE(m_guest->seen("CloseExhibit").size(), 1); // no controller in the record: nobody controls it
    QVERIFY(!e.exhibit() && e.exhibitObject() == Value::record({{"isController", false}}));
    // Whiteboard and desktop share.
    state({{"Whiteboard", "Enter Whiteboard"}});
    state({{"Vistrel", "VTL Start"}, {"VistrelVersion", "3"}, {"UIWidth", 0}, {"UIHeight", 600}});
    QVERIFY(e.whiteboard() && e.vtl());
    QCOMPARE(m_guest->seen("SwitchView"), QStringList{"WVP"}); // the web video still comes first; version 3 at width 0 asks nothing
    // The guest's camera does not send, so the share has nothing to pause.
    QVERIFY(!e.camPaused && !m_guest->journal.contains("Meeting:WebcamPaused:"));
}

// The demo video's time is where its stream plays now, not where it was
// last started: a pause sends everyone there.
void TestMeetingRules::demoVideoTimeIsWhereItPlays()
{
    FMSEndpoint &e = *m_guest->endpoint;
    // Publishes a recorded file under the demo stream's name, so the endpoint has something to
    // play and its time can move. The publisher uses the rig's app and, being local, is gone
    // before cleanup() drops the rig.
    mediaserver::FlvFilePublisher demo(*m_rig->app, FMSEndpoint::kDemoStream);
    QVERIFY(demo.load(QStringLiteral(TELL_MEETING_FIXTURES "/encoder.flv")));
    demo.start();
    e.receiveUpdateMeetingState(Value::record({{"DemoVideo", "start"}, {"DemoVideoTime", 0}}));
    QCOMPARE(e.getDemoVideoTime(), 0.0);
    // Thirty steps of 100 ms move the rig's clock by 3 seconds. The short real wait in each step
    // runs the event loop, so the media sent at that step can travel to the endpoint.
    for (int i = 0; i < 30; ++i) {
        m_rig->clock.advance(100);
        QTest::qWait(10);
    }
    // The record said time 0, so a value of 2 or more can only come from playing. The upper limit
    // of 3 is the clock time that has passed, which leaves the stream up to a second of lag.
    QTRY_VERIFY_WITH_TIMEOUT(e.getDemoVideoTime() >= 2.0, kWaitMs);
    QVERIFY(e.getDemoVideoTime() <= 3.0);
    demo.stop();
}

void TestMeetingRules::webVideoTakeUpKeepsTheRestOfTheRecord()
{
    FMSEndpoint &e = *m_guest->endpoint;
    // Puts the guest on another screen than the player, so the record below makes it switch
    // instead of acting as a player command.
    m_guest->screen = QStringLiteral("Webcams");
    m_guest->journal.clear();
    // One record carries the video take-up together with exhibit, notice and mute keys. Leaving
    // the handler early after the switch of screen would lose the others.
    e.receiveUpdateMeetingState(Value::record({{"VideoPlayer", "Pause FLV"}, {"VidController", "u-1"}, {"VidSource", "b.flv"},
                                               {"Exhibit", "Start Exhibit"}, {"Exhibit_Controller", "u-1"},
                                               {"Alert", "Look at this"}, {"Audio", "Mute"}, {"Mute", true}}));
    QVERIFY(e.getWVPPause());
    QCOMPARE(e.getWVPSource(), QStringLiteral("b.flv"));
    QCOMPARE(m_guest->seen("SwitchView"), QStringList{"WVP"});
    QVERIFY(m_guest->seen("VideoPause").isEmpty()); // no player command with the take-up
    QCOMPARE(m_guest->seen("StartExhibit").size(), 1);
    QCOMPARE(m_guest->seen("NewHostNotification"), QStringList{"Look at this"});
    QVERIFY(e.guestMuted);
    // On the player screen the commands apply; the controller's own change nothing.
    e.receiveUpdateMeetingState(Value::record({{"VideoPlayer", "Step FLV"}, {"VidController", "u-1"}, {"StepDirection", -1.7}}));
    // The guest is u-2, so this command comes back to the one who gave it and must not be applied
    // a second time.
    e.receiveUpdateMeetingState(Value::record({{"VideoPlayer", "Stop FLV"}, {"VidController", "u-2"}}));
    // The step direction -1.7 is cut toward zero, giving -1 and not -2.
    QCOMPARE(m_guest->seen("VideoStep"), QStringList{"-1"});
    QVERIFY(m_guest->seen("VideoStop").isEmpty());
}

// Keeps the two mutes apart: userMuted is set by the host, micMuted is the microphone's own state.
// What is announced in the end must combine both.
void TestMeetingRules::combinedMuteOnTheServersAudioRight()
{
    FMSEndpoint &e = *m_guest->endpoint;
    // A plain QObject stands for the microphone, so the test needs no audio device.
    QObject mic;
    e.userMicrophone = &mic;
    e.hasMic = true;
    // The host mutes the user, then lets the user's audio start again: the
    // user is still muted by the host.
    QVERIFY(serverCall(*m_rig, "u-2", "receiveUpdateUser",
                       {"", Value::record({{"Identifier", "Update Audio"}, {"AffectedUser", "u-2"}, {"MicMuted", true}})}));
    QVERIFY(e.userMuted && e.micMuted);
    // The endpoint told the server of its mute with its own record.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->meeting->participant("u-2")[u"Permissions"][u"micMuted"].toBool(), kWaitMs);
    QVERIFY(serverCall(*m_rig, "u-2", "receiveUpdateUser",
                       {"", Value::record({{"Identifier", "Lock Audio"}, {"AffectedUser", "u-2"}, {"LockAudio", true}})}));
    // The Lock Audio update lifts micMuted but leaves the host's mute in place, which sets up the
    // mixed state for the last step.
    QVERIFY(!e.micMuted && e.userMuted);
    m_guest->journal.clear();
    QVERIFY(serverCall(*m_rig, "u-2", "singleUpdate", {update("u-2", "hasSWAudio", 1)}));
    // micMuted alone would have given "false" here; userMuted makes the announced mute "true".
    QCOMPARE(m_guest->seen("MicrophoneMuteChange"), QStringList{"true"});
}

void TestMeetingRules::receiveRightsWithdrawnSpareHosts()
{
    FMSEndpoint &e = *m_guest->endpoint;
    QTRY_VERIFY_WITH_TIMEOUT(e.incomingStreamNames().size() == 2, kWaitMs); // Enzo and his encoder
    Participant &host = m_rig->add(QStringLiteral("Hana Host"), QStringLiteral("Standard"));
    QVERIFY(m_rig->join(host));
    // The host's camera must have arrived before the right is withdrawn. Otherwise its absence
    // from the WebcamDelete list would prove nothing.
    QVERIFY(m_guest->waitFor("Meeting:WebcamNew:u-1"));
    m_guest->journal.clear();
    QVERIFY(serverCall(*m_rig, "u-2", "receiveUpdateUser",
                       {"", Value::record({{"Identifier", "Set Permissions"}, {"AffectedUser", "u-2"}, {"ReceiveVideo", false}})}));
    // Three streams were coming in: the host's, u-3's and the encoder's. Exactly one of them may
    // go.
    QCOMPARE(m_guest->seen("WebcamDelete"), QStringList{"u-3"}); // not the host, not the encoder stream
    QVERIFY(!e.canReceiveVideo);
}

void TestMeetingRules::secondBridgeStreamClosesTheFirst()
{
    FMSEndpoint &e = *m_guest->endpoint;
    QVERIFY(serverCall(*m_rig, "u-2", "playFMGStream", {"bridge-1"}));
    // The stream may not exist on the server yet. Counting a missing one as 0 players lets the
    // retry go on instead of following a null pointer.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->app->stream("bridge-1") ? m_rig->app->stream("bridge-1")->playerCount() : 0, 1, kWaitMs);
    QVERIFY(serverCall(*m_rig, "u-2", "playFMGStream", {"bridge-2"}));
    // No null check is needed this time, as the wait above has already seen bridge-1.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->app->stream("bridge-1")->playerCount(), 0, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->app->stream("bridge-2") ? m_rig->app->stream("bridge-2")->playerCount() : 0, 1, kWaitMs);
    // A leg status of false ends the bridge: the endpoint drops the stream, and the server sees
    // its last player leave.
    QVERIFY(serverCall(*m_rig, "u-2", "receiveLegStatus", {false}));
    QVERIFY(!e.phoneBridgeStream());
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->app->stream("bridge-2")->playerCount(), 0, kWaitMs);
}

void TestMeetingRules::refusedAdmissionLeaves()
{
    Participant &denied = m_rig->add(QStringLiteral("Dario Denied"), QStringLiteral("Standard"));
    denied.endpoint->connect();
    // The connection attempt hangs on the rig's clock, so time has to be moved on by hand before
    // anything happens.
    m_rig->clock.advance(FMSEndpoint::kFirstRetryWaitMs);
    QVERIFY(denied.waitFor("host:ExitApp"));
    QTRY_VERIFY_WITH_TIMEOUT(!denied.seen("ErrorConnectionDenied").isEmpty(), kWaitMs);
    // Journal entries are in order of arrival, so comparing positions shows that the host was
    // asked to leave before the error was announced.
    QVERIFY(denied.journal.indexOf("host:ExitApp") < denied.journal.indexOf("Meeting:ErrorConnectionDenied:" + denied.seen("ErrorConnectionDenied").first()));
    QCOMPARE(denied.seen("ErrorConnectionDenied").first(), QStringLiteral("Connection denied.\nThe host has closed the meeting to new guests."));
    QVERIFY(!denied.endpoint->connected());
    // A refusal ends the connection too, but it must not be reported a second time as a lost one.
    QVERIFY(denied.seen("ErrorConnectionTerminated").isEmpty());
    // The waiting room, then the host's approval brings the initial data.
    Participant &waiting = m_rig->add(QStringLiteral("Wanda Waiting"), QStringLiteral("Standard"));
    waiting.endpoint->connect();
    m_rig->clock.advance(FMSEndpoint::kFirstRetryWaitMs);
    QVERIFY(waiting.waitFor("Meeting:SwitchView:MeetingWaitForHost"));
    // Admits by the id the fixture gives Wanda. Her endpoint learns that id from the data that
    // follows, which is what the next line waits for.
    m_rig->meeting->admit("u-4", true);
    QTRY_COMPARE_WITH_TIMEOUT(waiting.endpoint->userID(), QStringLiteral("u-4"), kWaitMs);
}

// Sends all the notices first and checks them together. The serverCall answers come after
// everything sent earlier on the connection, so the two server messages have been handled by then
// as well.
void TestMeetingRules::notices()
{
    FMSEndpoint &e = *m_guest->endpoint;
    m_guest->journal.clear();
    m_rig->meeting->serverMessage("<b>Note</b> the <b>bold</b> end");
    m_rig->meeting->serverMessage("hidden", 1);
    QVERIFY(serverCall(*m_rig, "u-2", "beginTechHelpSession", {Value::list({"rtmp://127.0.0.1/help"})}));
    // An empty list names no address to connect to, so it must not start a help session; the count
    // below stays at one.
    QVERIFY(serverCall(*m_rig, "u-2", "beginTechHelpSession", {Value::list()}));
    QVERIFY(serverCall(*m_rig, "u-2", "onMetaData", {Value::record({{"Audio", "VOIP"}, {"Transmit", "Send"}, {"UserID", "u-3"}})}));
    QVERIFY(serverCall(*m_rig, "u-2", "onMetaData", {Value::record({{"Audio", "other"}, {"Transmit", "Send"}, {"UserID", "u-1"}})}));
    QVERIFY(serverCall(*m_rig, "u-2", "receiveRecordingDelay", {5}));
    // Only the first pair of bold tags is removed and the second stays in the text. The message
    // sent with the extra argument 1 appears neither here nor in the history.
    QCOMPARE(m_guest->seen("AlertNew"), QStringList{"Note the <b>bold</b> end"});
    QCOMPARE(e.alertHistory().size(), 1);
    QCOMPARE(m_guest->seen("BeginTechHelp").size(), 1);
    QVERIFY(m_guest->seen("BeginTechHelp").first().contains("Support Staff"));
    // Of the two Send records only the one whose Audio is "VOIP" counts, so u-1 does not appear.
    QCOMPARE(m_guest->seen("WebcamVoipStarted"), QStringList{"u-3"});
    QVERIFY(e.getUser("u-3").value()[u"glowStatus"].toBool());
    QCOMPARE(m_guest->seen("RecordingDelay"), QStringList{"5"});
    QVERIFY(!e.recordingPaused());
}

void TestMeetingRules::chatHistories()
{
    FMSEndpoint &e = *m_guest->endpoint;
    // Colons and opening angle brackets in the name and text are turned into entities, while ">"
    // and "&" stay as they are. The one bare colon left is the one after the name, so a name
    // cannot forge that separator.
    QCOMPARE(FMSEndpoint::chatLine("Ann: the <boss>", "a:b<c>&"), QStringLiteral("<b>Ann&#58; the &lt;boss>:</b> a&#58;b&lt;c>&\n"));
    m_guest->journal.clear();
    e.updateMessages("<b>A:</b> one\n", Value::list({"_ALL_", "u-2"}));
    // The guest is listed twice, so the line is delivered and stored twice. The id u-7 adds
    // nothing.
    e.updateMessages("<b>B:</b> <b>two</b>\n", Value::list({"u-2", "u-7", "u-2"}));
    e.updateMessages("no separator", Value::list({"u-2"}));
    e.updateMessages("<b>C:</b> lost\n", Value::list({}));
    e.updateMessages("<b>Mallory:</b> as Bob\n", Value::list({"u-2"}), "u-9");
    QCOMPARE(m_guest->seen("ChatNew"), QStringList{"A: one\n"});
    // Two from B, one from the line without a separator and one sent by u-9. The line with no
    // recipients is dropped.
    QCOMPARE(m_guest->seen("PrivateChatNew").size(), 4);
    QCOMPARE(m_guest->seen("PrivateChatNew").first(), QStringLiteral("B: <b>two</b>\n"));
    QCOMPARE(e.getPrivateChatHistory("B: ")->size(), 2);
    // The event keeps the inner bold tags, but the stored line has them removed.
    QCOMPARE(e.getPrivateChatHistory("B: ")->first().message, QStringLiteral("B: two\n"));
    QCOMPARE(e.getPrivateChatHistory("no separator: ")->size(), 1);
    QCOMPARE(e.getPrivateChatHistory("u-9")->size(), 1); // the sender the server names, not the name written
    QVERIFY(!e.getPrivateChatHistory("Mallory: "));
    m_rig->meeting->serverMessage("server note");
    // One public line and one server note make two. The private lines are kept apart and not
    // counted.
    QTRY_COMPARE_WITH_TIMEOUT(e.chatAndAlertHistory().size(), 2, kWaitMs);
    QCOMPARE(e.chatAndAlertHistory().last().message, QStringLiteral("server note"));
    e.clearChatHistory();
    // Clearing the chat leaves the note in the joint history, and the private histories are
    // untouched, as the next line checks.
    QCOMPARE(e.chatAndAlertHistory().size(), 1);
    QCOMPARE(e.getPrivateChatHistory("B: ")->size(), 2);
    e.clearAlertHistory();
    QVERIFY(e.chatAndAlertHistory().isEmpty());
    QVERIFY(m_guest->journal.contains("Meeting:ClearChat:") && m_guest->journal.contains("Meeting:ClearAlerts:"));
}

// The last two rows cover sizes from which no ratio can be worked out; both fall back to 4:3.
void TestMeetingRules::ratios_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("ratio");
    QTest::addRow("320 by 240") << 320.0 << 240.0 << "4:3";
    // Sides are compared by size, not position, so an upright picture gives the same text as a
    // wide one: 320 / 240 is 4:3 either way.
    QTest::addRow("240 by 320, the larger first") << 240.0 << 320.0 << "4:3";
    QTest::addRow("640 by 360") << 640.0 << 360.0 << "16:9";
    QTest::addRow("no size") << 0.0 << 0.0 << "4:3";
    QTest::addRow("not a number") << qQNaN() << 240.0 << "4:3";
}

void TestMeetingRules::ratios()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, ratio);
    QCOMPARE(ratioText(width, height), ratio);
    // An id without a participant has no size to go by and gets the same fallback.
    QCOMPARE(m_guest->endpoint->getAspectRatio("nobody"), QStringLiteral("4:3"));
}

// Runs on a core application without a GUI, which still supplies the event loop the waits need. As
// the Q_OBJECT class lives in this source file, its moc output has to be included below the class.
QTEST_GUILESS_MAIN(TestMeetingRules)
#include "tst_MeetingRules.moc"
