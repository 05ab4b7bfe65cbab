// The meeting endpoint against the test media server on loopback: fallback
// orders, the connect object as the server decoded it, rejection, server
// close, keep-alive, calls in both directions and leaving mid-attempt.
#include "EndpointRig.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "device/KeepAwake.h"
#include "session/MeetingEvent.h"

#include <QtTest>

using namespace session;
using mediaserver::CallAnswer;
using mediaserver::ConnectDecision;
using mediaserver::ServerClient;

namespace {

// Upper bound for waits on real loopback traffic. The QTRY macros return as soon as their
// condition holds, so a passing test seldom spends this long. It is separate from rig.clock, whose
// time moves only by explicit advance() calls.
constexpr int kNetWaitMs = 10000;

// Gives the arguments of the first recorded call with this name. An empty list means either that
// no such call came or that it came without arguments, so a test that expects no arguments must
// first make sure that the call arrived.
QList<amf::Value> namedArgs(const EndpointRig &rig, const QString &name)
{
    for (const auto &c : rig.calls)
        if (c.first == name)
            return c.second;
    return {};
}

// An endpoint that notes which of its operations the server's calls reach,
// with the arguments they arrived with.
class WatchedEndpoint : public FMSEndpoint {
public:
    using FMSEndpoint::FMSEndpoint;
    // Kept in order of arrival, so a test can compare it index by index with the calls it sent.
    QList<std::pair<QString, QList<amf::Value>>> reached;
    void note(const char *op, const QList<amf::Value> &args) { reached.append({QString::fromLatin1(op), args}); }

// The macros stringise the method name with #op, so the recorded name cannot drift from the
// overridden method. The override keyword makes the build fail when a signature no longer matches
// FMSEndpoint. None of the overrides calls the base method, so the operation's normal effects do
// not happen in a WatchedEndpoint.
#define WATCH0(op) \
    void op() override { note(#op, {}); }
#define WATCH1(op) \
    void op(const amf::Value &a) override { note(#op, {a}); }
#define WATCH2(op) \
    void op(const amf::Value &a, const amf::Value &b) override { note(#op, {a, b}); }
    WATCH1(receiveRecordingDelay) WATCH1(receiveMeetingInfo) WATCH1(receiveUserList) WATCH1(acceptUser)
    WATCH0(waitForHost) WATCH2(hostApproval) WATCH1(changeDuplicateUserName) WATCH1(enterMeetingPassword)
    WATCH1(receiveUpdateMeetingState) WATCH2(updateMessages) WATCH0(clearChatHistory) WATCH0(clearAlertHistory)
    WATCH1(bulkSingleUpdate) WATCH1(singleUpdate) WATCH2(receiveUpdateUser) WATCH2(deleteUser)
    WATCH2(receiveServerMessage) WATCH1(setKickBool) WATCH1(receiveRecordingStatus) WATCH1(onMetaData) WATCH0(close)
    WATCH2(receiveCompShare) WATCH1(sendAudioVolume) WATCH1(receiveAudioVolume) WATCH1(forceVTLStop)
    WATCH1(forceVTLPause) WATCH1(addLine) WATCH0(rmvLine) WATCH1(receiveRawSteno) WATCH1(receiveB64Steno)
    WATCH0(clearAllSteno) WATCH2(globReplace) WATCH1(receiveMobileHostLoginResult) WATCH1(receiveLegStatus)
    WATCH1(playFMGStream) WATCH1(receiveAllUsers) WATCH1(beginTechHelpSession)
#undef WATCH0
#undef WATCH1
#undef WATCH2
    void bulkReplace(const amf::Value &a, const amf::Value &b, const amf::Value &c) override
    {
        // Written out by hand, since the macros stop at two arguments. The same goes for the ten
        // arguments of receiveInitMeetVars.
        note("bulkReplace", {a, b, c});
    }
    void receiveInitMeetVars(const amf::Value &a0, const amf::Value &a1, const amf::Value &a2, const amf::Value &a3,
                             const amf::Value &a4, const amf::Value &a5, const amf::Value &a6, const amf::Value &a7,
                             const amf::Value &a8, const amf::Value &a9) override
    {
        note("receiveInitMeetVars", {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
    }
};

// The fields a joiner sets for the connect-record tests.
void joinerFields(FMSEndpoint &e)
{
    // The texts and the group differ from the endpoint's defaults ("MobileUser", "3.2", empty
    // strings, group 0), and the flags set here are off by default, so a field that is not carried
    // into the connect object shows up in the comparison. Rights not set here, such as receiving
    // video, are expected as false.
    e.userName = QStringLiteral("Ann");
    e.clientVersion = QStringLiteral("4.1");
    e.userPHPSessionID = QStringLiteral("S3SS10N-ID");
    e.userPassword = QStringLiteral("pa55word");
    e.dsKey = QStringLiteral("DS-KEY-9");
    e.chatGroupID = 3;
    e.hasVideo = true;
    e.canChat = true;
    e.canDownload = true;
    e.canReceiveAudio = true;
    e.canReceiveSteno = true;
    e.canExhibit = true;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with the ending
// _data first to get its rows. A new test therefore needs only a slot here, plus a _data slot if
// it has rows.
class TestFMSEndpoint : public QObject {
    Q_OBJECT
private slots:
    void fallbackOrder_data();
    void fallbackOrder();
    void retryWaits_data();
    void retryWaits();
    void connectRecord_data();
    void connectRecord();
    void rejection_data();
    void rejection();
    void serverClose_data();
    void serverClose();
    void keepAlive();
    void callFMServer();
    void serverCallsAccepted();
    void serverCallsReachTheirOperations();
    void serverCallsWithBrokenArguments();
    void serverCloseCall();
    void unknownServerCall();
    void disconnectMidAttempt_data();
    void disconnectMidAttempt();
    void disconnectWhileOpen_data();
    void disconnectWhileOpen();
    void idleMode_data();
    void idleMode();
    void chatGroupMembers_data();
    void chatGroupMembers();
    void videoLayout();
};

// Each row gives the default address and the positions the endpoint must try, in order, written as
// "protocol port". An accepted position ends the list, so such a row shows the order only up to
// that point.
void TestFMSEndpoint::fallbackOrder_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<QString>("accepted"); // empty: the server takes no position
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("iOS");
    // The default address is also the first position of the general order. As it is taken at once,
    // no other position may be tried.
    QTest::addRow("rtmp 1935 taken at once") << "rtmp" << "1935" << false << "rtmp 1935" << QStringList{"rtmp 1935"} << false;
    QTest::addRow("rtmp 1935 refused everywhere ends after five")
        << "rtmp" << "1935" << false << ""
        << QStringList{"rtmp 1935", "rtmp 80", "rtmpt 80", "rtmpe 1935", "rtmps 443"} << false;
    // The default address comes first and then the general order from its start: rtmpt 80, then
    // rtmp 1935, then rtmp 80, which is accepted here.
    QTest::addRow("rtmpt 80 falls back to plain rtmp on 80")
        << "rtmpt" << "80" << false << "rtmp 80" << QStringList{"rtmpt 80", "rtmp 1935", "rtmp 80"} << false;
    QTest::addRow("rtmps 443 falls back to rtmpe last")
        << "rtmps://" << "443" << false << "rtmpe 1935"
        << QStringList{"rtmps 443", "rtmp 1935", "rtmp 80", "rtmpt 80", "rtmpe 1935"} << false;
    // With encryption required, the plain default rtmp 1935 is not tried at all. The attempts
    // start with rtmpe 1935 and end with rtmps 443.
    QTest::addRow("encryption over rtmp reaches rtmps") << "rtmp" << "1935" << true << "rtmps 443"
                                                        << QStringList{"rtmpe 1935", "rtmps 443"} << false;
    // A default address that is itself encrypted keeps its place at the front, so the two
    // encrypted positions swap their order compared with the row above.
    QTest::addRow("encryption over rtmps reaches rtmpe") << "rtmps" << "443" << true << "rtmpe 1935"
                                                         << QStringList{"rtmps 443", "rtmpe 1935"} << false;
    QTest::addRow("encryption over rtmpe refused everywhere") << "rtmpe" << "1935" << true << ""
                                                              << QStringList{"rtmpe 1935", "rtmps 443"} << false;
    QTest::addRow("rtmps given without its ending taken at once")
        << "rtmps" << "443" << false << "rtmps 443" << QStringList{"rtmps 443"} << false;
    // The entry " 0" is an empty protocol, the separating space and port 0, which is what an empty
    // port text turns into. The attempt counts as failed, and the order goes on with rtmp 1935.
    QTest::addRow("no default address: its broken form fails, the order goes on")
        << "" << "" << false << "rtmp 1935" << QStringList{" 0", "rtmp 1935"} << false;
    // The same address and encryption setting as in the row that reaches rtmps, but here rtmpe
    // 1935 is left out, so a single refusal exhausts the order.
    QTest::addRow("iOS with encryption has only rtmps, refused")
        << "rtmp" << "1935" << true << "" << QStringList{"rtmps 443"} << true;
}

void TestFMSEndpoint::fallbackOrder()
{
    QFETCH(QString, protocol);
    QFETCH(QString, port);
    QFETCH(bool, encryption);
    QFETCH(QString, accepted);
    QFETCH(QStringList, tried);
    QFETCH(bool, iOS);
    EndpointRig rig;
    // An empty text must become an empty set. A set holding an empty string would be a set with
    // one member, not a server that takes nothing.
    rig.accept(accepted.isEmpty() ? QSet<QString>{} : QSet<QString>{accepted});
    FMSEndpoint &e = rig.make(EndpointRig::properties(protocol, port));
    e.setRequireEncryption(encryption);
    if (iOS)
        e.setRuntimeFacts({"Tellarion", "4.1", "iOS 17", "Qt", "6.4.2", true});
    // Set before connect(), so that it is in place when the host is told of a failure. The inner
    // disconnect() returns false because no connection is open then. A QVERIFY in a lambda leaves
    // only the lambda, though the failure still counts against the test.
    rig.host.onLeave = [&] { QVERIFY(!e.disconnect()); }; // the application leaves as on "ExitApp"
    e.connect();
    // Checked before any attempt has run: connect() itself asks for the device to stay awake,
    // without waiting for a success.
    QVERIFY(dev::KeepAwake::instance().keepAwake());
    // Runs one attempt per turn until one succeeds or the endpoint gives up and leaves the Trying
    // state. On a failed turn the message lists the attempts made so far.
    while (!e.connected() && e.state() == FMSEndpoint::State::Trying)
        QVERIFY2(rig.runAttempt(), qPrintable(rig.attempts().join(", ")));
    QCOMPARE(rig.attempts(), tried);
    if (protocol.isEmpty()) // the broken address is named with the reason
        QVERIFY(rig.logged(QStringLiteral("FMSEndpoint attempt at ://ms.example.net:0/meet/42 failed: ")));

    if (accepted.isEmpty()) {
        QCOMPARE(e.state(), FMSEndpoint::State::Released); // exhausted, then left by the application
        // The host hears of the failure before the event is raised. The event's text is empty,
        // hence nothing after the last colon.
        QCOMPARE(rig.journal, (QStringList{"host:connectionFailed", "event:ErrorConnectionFailed:"}));
        QVERIFY(!dev::KeepAwake::instance().keepAwake());
        QCOMPARE(rig.clock.pendingCount(), 0); // no timer of the endpoint is left
    } else {
        // The endpoint can be connected on its side before the rig has the server's client at
        // hand, so this waits rather than reading it straight away.
        QTRY_VERIFY_WITH_TIMEOUT(rig.serverClient(), kNetWaitMs);
        const amf::Value info = rig.serverClient()->connectCommand().args.value(0);
        QCOMPARE(info["ConnType"].toString() + u' ' + QString::number(info["ConnPort"].toInt()),
                 QString(accepted).replace(QLatin1String(" "), QLatin1String(":// ")));
        QCOMPARE(rig.connects, 1);
        QVERIFY(rig.journal.isEmpty());
    }
}

void TestFMSEndpoint::retryWaits_data()
{
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QList<int>>("waits"); // before each attempt, the last one taken
    // Three attempts: rtmp 1935 after 500 ms, then rtmp 80 and rtmpt 80 after 1 ms each. The last
    // one is accepted.
    QTest::addRow("default address waits 500 ms, a refused one's successor 1 ms")
        << false << "rtmpt 80" << QList<int>{500, 1, 1};
    // Encryption rules out the default rtmp 1935, so its 500 ms wait does not apply either: rtmpe
    // 1935 starts after 1 ms and rtmps 443 follows 1 ms after the refusal.
    QTest::addRow("skipped default waits 1 ms") << true << "rtmps 443" << QList<int>{1, 1};
}

void TestFMSEndpoint::retryWaits()
{
    QFETCH(bool, encryption);
    QFETCH(QString, accepted);
    QFETCH(QList<int>, waits);
    EndpointRig rig;
    rig.accept({accepted});
    FMSEndpoint &e = rig.make(EndpointRig::properties("rtmp", "1935"));
    e.setRequireEncryption(encryption);
    e.connect();
    for (int i = 0; i < waits.size(); ++i) {
        // Each wait starts when the refusal of the attempt before is handled.
        QTRY_COMPARE_WITH_TIMEOUT(rig.statusCodes().size(), i, kNetWaitMs);
        // Stops one millisecond short of the wait to show that nothing starts early, then adds the
        // last one. A wait of 500 goes 499 and 1; a wait of 1 goes 0 and 1, so the attempt may not
        // start on the refusal alone.
        rig.clock.advance(waits.at(i) - 1);
        QCOMPARE(rig.attempts().size(), i);
        rig.clock.advance(1);
        QCOMPARE(rig.attempts().size(), i + 1);
    }
    QTRY_VERIFY_WITH_TIMEOUT(e.connected(), kNetWaitMs);
    QCOMPARE(rig.attempts().constLast(), accepted);
}

// Builds the expected connect objects from shared parts: common() for identity and address, a
// rights record that each meeting type extends, and tail() for the client facts. The fields found
// in only one meeting type are added at the end.
void TestFMSEndpoint::connectRecord_data()
{
    QTest::addColumn<QString>("meetingType");
    QTest::addColumn<bool>("edge");
    QTest::addColumn<bool>("joinerSets"); // false: every field keeps its default
    QTest::addColumn<amf::Value>("expected");

    // The domain is a parameter because the "edge" field is filled in either case: with the edge
    // server's name when going through the edge, with the media server's own name when connecting
    // directly.
    auto common = [](const QString &domain) {
        return amf::Value::record({{"UserName", "Ann"},
                                   {"IsHost", false},
                                   {"MeetID", 42.0},
                                   {"phpsession", "S3SS10N-ID"},
                                   {"edge", domain},
                                   {"ConnType", "rtmp://"},
                                   {"ConnPort", 1935.0}});
    };
    // The rights both meeting types share, with the values that follow from joinerFields():
    // hasVideo, Chat and DownloadFile are on. VidOptions is on as well although the joiner sets
    // nothing for it; it stays on in the default rows too.
    auto rights = amf::Value::record({{"Host", false},
                                      {"hasVideo", true},
                                      {"hasMic", false},
                                      {"Chat", true},
                                      {"PrivateChat", false},
                                      {"VidLayout", false},
                                      {"Surveys", false},
                                      {"EmailInvite", false},
                                      {"VidOptions", true},
                                      {"DownloadFile", true},
                                      {"UploadFile", false},
                                      {"Record", false}});
    // Takes the record by value and returns the changed copy, so the caller's record is left as it
    // was and the parts can be reused from row to row.
    auto tail = [](amf::Value record, const amf::Value &permissions) {
        record.set("Permissions", permissions);
        record.set("ClientType", "APP");
        record.set("ClientVersion", "4.1");
        record.set("Browser", "Tellarion 4.1");
        record.set("OS", "Debian GNU/Linux 12");
        record.set("FPVersion", "Qt 6.4.2");
        return record;
    };

    amf::Value standardRights = rights;
    // These five rights belong to the standard meeting only. The deposition record must not
    // contain them even as false, since the test compares the keys too.
    for (const char *key : {"Noteboard", "VTL", "CompShare", "VidPlayer", "Whiteboard"})
        standardRights.set(key, false);
    standardRights.set("ReceiveAudio", true);
    standardRights.set("ReceiveVideo", false);
    amf::Value standard = tail(common("ms.example.net"), standardRights);
    // Only the standard meeting sends the password. The deposition sends the dsKey, the chat group
    // and canReceiveHelp instead, although joinerFields() sets the password and the dsKey in both
    // cases.
    standard.set("password", "pa55word");
    QTest::addRow("standard, direct") << "Standard" << false << true << standard;

    amf::Value depoRights = rights;
    // Private chat is on for a deposition without the joiner asking for it. The default deposition
    // row below expects the same.
    depoRights.set("PrivateChat", true);
    depoRights.set("ReceiveAudio", true);
    depoRights.set("ReceiveVideo", false);
    depoRights.set("ReceiveSteno", true);
    depoRights.set("ExportSteno", false);
    depoRights.set("CanExhibit", true);
    depoRights.set("CanDownloadSubmitted", false);
    amf::Value depo = tail(common("edge.example.net"), depoRights);
    depo.set("canReceiveHelp", true);
    depo.set("chatGroupID", 3.0);
    depo.set("dsKey", "DS-KEY-9");
    QTest::addRow("deposition guest through the edge") << "Deposition" << true << true << depo;

    // What a joiner that sets nothing sends: the fields' defaults.
    for (const char *type : {"Standard", "Deposition"}) {
        const bool deposition = QLatin1String(type) == QLatin1String("Deposition");
        amf::Value defaults = amf::Value::record({{"UserName", "MobileUser"},
                                                  {"IsHost", false},
                                                  {"MeetID", 42.0},
                                                  {"phpsession", ""},
                                                  {"edge", "ms.example.net"},
                                                  {"ConnType", "rtmp://"},
                                                  {"ConnPort", 1935.0}});
        // Starts from the joiner's rights and switches off the three that joinerFields() had
        // turned on. The others already hold their default.
        amf::Value none = rights;
        for (const char *key : {"hasVideo", "Chat", "DownloadFile"})
            none.set(key, false);
        none.set("PrivateChat", deposition);
        // The rights each meeting type adds to the shared ones. All are false here, but they must
        // still be present, because a missing key fails the comparison just as a wrong value does.
        const QList<const char *> flavourRights = deposition
            ? QList<const char *>{"ReceiveAudio", "ReceiveVideo", "ReceiveSteno", "ExportSteno", "CanExhibit",
                                  "CanDownloadSubmitted"}
            : QList<const char *>{"Noteboard", "VTL", "CompShare", "VidPlayer", "Whiteboard", "ReceiveAudio",
                                  "ReceiveVideo"};
        for (const char *key : flavourRights)
            none.set(key, false);
        defaults = tail(defaults, none);
        // Replaces the "4.1" that tail() put in. "Browser" stays at "Tellarion 4.1", so its
        // version does not follow the endpoint's clientVersion field.
        defaults.set("ClientVersion", "3.2");
        if (deposition) {
            defaults.set("canReceiveHelp", true);
            defaults.set("chatGroupID", 0.0);
            defaults.set("dsKey", "");
        } else {
            defaults.set("password", "");
        }
        QTest::addRow("%s, every field at its default", type) << type << false << false << defaults;
    }
}

void TestFMSEndpoint::connectRecord()
{
    QFETCH(QString, meetingType);
    QFETCH(bool, edge);
    QFETCH(bool, joinerSets);
    QFETCH(amf::Value, expected);
    EndpointRig rig;
    FMSEndpoint &e = rig.make(EndpointRig::properties("rtmp", "1935", edge), meetingType);
    if (joinerSets)
        joinerFields(e);
    // The fields must be set before this call, as the connect object is made from them for the
    // attempt that follows.
    e.connect();
    QVERIFY(rig.runAttempt());
    QTRY_VERIFY_WITH_TIMEOUT(rig.serverClient(), kNetWaitMs);
    // Through the edge, the connection has to land on the edge application and not merely name the
    // edge in its connect object.
    QCOMPARE(rig.serverClient()->application(), edge ? rig.edgeApp : rig.app);
    const amf::Value info = rig.serverClient()->connectCommand().args.value(0);
    // The keys are compared first, as a missing or extra field is easier to read there than in the
    // full dump. The debugString() comparison then covers the values, nested rights included.
    QCOMPARE(info.keys(), expected.keys());
    QCOMPARE(info["Permissions"].keys(), expected["Permissions"].keys());
    QCOMPARE(info.debugString(), expected.debugString());
    QVERIFY(e.transcript() == (meetingType == QLatin1String("Deposition")));
    // The connect object carries secrets; no trace or log line does.
    QVERIFY(!rig.logged(QStringLiteral("S3SS10N-ID")));
    QVERIFY(!rig.logged(QStringLiteral("pa55word")));
}

void TestFMSEndpoint::rejection_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    // The status code is part of the text shown to the user. A message from the server follows
    // after one empty line; without one, the text ends at the code, with no trailing line breaks.
    const QString head = QStringLiteral("The connection to the media server was rejected.\n(NetConnection.Connect.Rejected)");
    QTest::addRow("without the server's message") << "" << head;
    QTest::addRow("with the server's message") << "Meeting is locked." << head + "\n\nMeeting is locked.";
}

void TestFMSEndpoint::rejection()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    EndpointRig rig;
    rig.app->rejectConnects(message);
    FMSEndpoint &e = rig.make(EndpointRig::properties("rtmp", "1935"));
    // The application leaves from within the endpoint's own notification, so disconnect() runs
    // while the rejection is still being handled. It returns false, as the connection never
    // opened.
    rig.host.onLeave = [&] { QVERIFY(!e.disconnect()); };
    e.connect();
    QVERIFY(rig.runAttempt());
    QCOMPARE(rig.statusCodes(), QStringList{"NetConnection.Connect.Rejected"});
    // The order matters: the host is asked to leave first, and the error event with its text comes
    // after that, even though the endpoint has been disconnected in between.
    QCOMPARE(rig.journal, (QStringList{"host:ExitApp", "event:ErrorConnectionRejected:" + text}));
    QCOMPARE(e.state(), FMSEndpoint::State::Released);
    QVERIFY(!e.connected());
    // Far more than the 500 ms and 1 ms waits between attempts, so a retry timer left behind would
    // fire here. The short real wait then gives any network traffic it caused time to show.
    rig.clock.advance(20000);
    QTest::qWait(50);
    QCOMPARE(rig.attempts().size(), 1); // never retried
}

void TestFMSEndpoint::serverClose_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<amf::Value>("kickMessage");
    QTest::addColumn<QString>("text");
    // The kick message is not used in this row. Closing without a setKickBool call leaves the
    // event's text empty, while an announcement with null gives the standard sentence.
    QTest::addRow("unannounced") << false << amf::Value() << "";
    QTest::addRow("announced without a message") << true << amf::Value::null() << "Connection terminated.";
    QTest::addRow("announced with a message") << true << amf::Value("Removed by the host.") << "Removed by the host.";
}

void TestFMSEndpoint::serverClose()
{
    QFETCH(bool, announced);
    QFETCH(amf::Value, kickMessage);
    QFETCH(QString, text);
    EndpointRig rig;
    QVERIFY(rig.connectFirst());
    FMSEndpoint &e = *rig.endpoint;
    ServerClient *client = rig.serverClient();
    if (announced) {
        bool answered = false;
        // The answer is awaited before the server closes, which makes sure that the endpoint has
        // taken the message in. Closing right away could let the close overtake the reason. The
        // wait also keeps the captured flag alive until the callback has run.
        client->call("setKickBool", {kickMessage}, [&](const rtmp::Command &) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, kNetWaitMs);
    }
    client->close();
    QTRY_COMPARE_WITH_TIMEOUT(e.state(), FMSEndpoint::State::Released, kNetWaitMs);
    // No onLeave handler is set in this test, so the endpoint reaches Released on its own when the
    // server closes; the host only gets told to exit.
    QCOMPARE(rig.journal, (QStringList{"host:ExitApp", "event:ErrorConnectionTerminated:" + text}));
    QVERIFY(!e.connected());
    rig.clock.advance(20000);
    QTest::qWait(50);
    QCOMPARE(rig.attempts().size(), 1); // never reconnected
}

// The keep-alive call "stillHere" has a period of 13000 ms on the rig's clock and starts with the
// initial meeting data, not with the connection.
void TestFMSEndpoint::keepAlive()
{
    EndpointRig rig;
    QVERIFY(rig.connectFirst());
    FMSEndpoint &e = *rig.endpoint;
    // Counts what the server has received, not what the endpoint has sent. A positive count
    // therefore needs a real wait, and a count that must stay the same needs a short pause first.
    auto stillHere = [&] { return int(rig.callNames().count(QStringLiteral("stillHere"))); };
    // Two full periods, so a keep-alive that started with the connection would have called twice
    // by now.
    rig.clock.advance(26000);
    QTest::qWait(50);
    QCOMPARE(stillHere(), 0); // not before the initial meeting data

    QVERIFY(rig.deliverInitialData());
    QVERIFY(e.keepAliveRunning());
    rig.clock.advance(6500);
    // Initial data again while it runs: the keep-alive keeps its pace.
    QVERIFY(rig.deliverInitialData());
    // 6500 and 6499 make 12999 ms since the first delivery, one short of the period, so nothing is
    // due yet. The next millisecond completes it. Had the second delivery restarted the timer, the
    // first call would come only at 19500 ms.
    rig.clock.advance(6499);
    QTest::qWait(50);
    QCOMPARE(stillHere(), 0);
    rig.clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(stillHere(), 1, kNetWaitMs);
    rig.clock.advance(13000);
    QTRY_COMPARE_WITH_TIMEOUT(stillHere(), 2, kNetWaitMs);
    // This says something only because the count above has already shown that the calls arrived;
    // namedArgs() gives an empty list for a missing call as well.
    QVERIFY(namedArgs(rig, "stillHere").isEmpty());
    // Other calls leave a trace line with their name and arguments. The recurring keep-alive must
    // not fill the log.
    QVERIFY(!rig.logged(QStringLiteral("callFMServer: stillHere")));

    QVERIFY(e.disconnect());
    rig.clock.advance(26000);
    QTest::qWait(50);
    QCOMPARE(stillHere(), 2); // the release stops it
}

void TestFMSEndpoint::callFMServer()
{
    EndpointRig rig;
    // Returns its arguments as one list, which shows in a single comparison that number, order and
    // kinds survive the way there and back.
    rig.app->onCall("echo", [](ServerClient &, const QList<amf::Value> &args) {
        return CallAnswer::result(amf::Value::list(args));
    });
    QVERIFY(rig.connectFirst());
    FMSEndpoint &e = *rig.endpoint;

    // Undefined serves as the mark for "no answer yet", so the wait below ends once the responder
    // has been given a value. The responder's second part, left empty here, is not needed for a
    // call that succeeds.
    amf::Value answer;
    e.callFMServer("echo", rtmp::Responder{[&](const amf::Value &v) { answer = v; }, {}}, {"a", 2.5});
    QTRY_VERIFY_WITH_TIMEOUT(!answer.isUndefined(), kNetWaitMs);
    QCOMPARE(answer.debugString(), amf::Value::list({"a", 2.5}).debugString());

    QList<amf::Value> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(i);
    // Ten arguments are the most a call may carry. The list of eleven is one beyond it and this
    // one sits exactly on the limit.
    const QList<amf::Value> ten = eleven.mid(0, 10);
    // The oversized call is made first on purpose. Once the later "tenArgs" has arrived, "tooMany"
    // would have arrived too if it had been sent, so the list of names proves that it was dropped
    // without holding up its successors.
    e.callFMServer("tooMany", std::nullopt, eleven);
    e.callFMServer("setUserName", std::nullopt, {"Bea"});
    e.callFMServer("tenArgs", std::nullopt, ten);
    QTRY_VERIFY_WITH_TIMEOUT(rig.callNames().contains("tenArgs"), kNetWaitMs);
    QCOMPARE(rig.callNames(), (QStringList{"echo", "setUserName", "tenArgs"}));
    QCOMPARE(namedArgs(rig, "setUserName"), QList<amf::Value>{"Bea"});
    QCOMPARE(namedArgs(rig, "tenArgs").size(), 10);
    QVERIFY(rig.logged(QStringLiteral("Error: Unsupported number of arguments for nc_Connect.call()")));
    QVERIFY(rig.logged(QStringLiteral("FMSEndpoint public callFMServer: setUserName args: Bea")));

    QVERIFY(e.disconnect());
    // After the release a call is simply dropped: no crash and nothing sent. There is no event to
    // wait for, so a short pause has to do.
    e.callFMServer("afterRelease");
    QTest::qWait(50);
    QVERIFY(!rig.callNames().contains("afterRelease"));
}

void TestFMSEndpoint::serverCallsAccepted()
{
    // Every call the server may make is offered. The effects of most belong
    // to the endpoint's later duties (streams, initial data, meeting state,
    // relay, participants, chat); here each is only taken, answered and
    // leaves the connection open.
    EndpointRig rig;
    QVERIFY(rig.connectFirst("Deposition"));
    FMSEndpoint &e = *rig.endpoint;
    const amf::Value rec = amf::Value::record();
    const amf::Value list = amf::Value::list();
    // One entry for each call, with arguments of the kinds its operation expects. The names must
    // not repeat, because the answers are collected by name and their number is compared with the
    // length of this list.
    const QList<std::pair<QString, QList<amf::Value>>> calls{
        {"receiveInitMeetVars", {list, rec, rec, rec, "u-1", list, true, true, false, ""}},
        {"receiveRecordingDelay", {5}},
        {"receiveMeetingInfo", {rec}},
        {"receiveUserList", {list}},
        {"acceptUser", {"x"}},
        {"waitForHost", {}},
        {"hostApproval", {true, ""}},
        {"changeDuplicateUserName", {"Ann (2)"}},
        {"enterMeetingPassword", {"x"}},
        {"receiveUpdateMeetingState", {rec}},
        {"updateMessages", {"<b>Bea:</b> hi\n", amf::Value::list({"_ALL_"})}},
        {"clearChatHistory", {}},
        {"clearAlertHistory", {}},
        {"bulkSingleUpdate", {list}},
        {"singleUpdate", {rec}},
        {"receiveUpdateUser", {"x", rec}},
        {"deleteUser", {"u-9", false}},
        {"receiveServerMessage", {"notice", 0}},
        {"setKickBool", {amf::Value::null()}},
        {"receiveRecordingStatus", {false}},
        {"onMetaData", {rec}},
        {"receiveCompShare", {"a", "b"}},
        {"sendAudioVolume", {list}},
        {"receiveAudioVolume", {list}},
        {"forceVTLStop", {list}},
        {"forceVTLPause", {list}},
        {"addLine", {rec}},
        {"rmvLine", {}},
        {"receiveRawSteno", {"x"}},
        {"receiveB64Steno", {"x"}},
        {"onBWCheck", {}},
        {"onBWDone", {1200}},
        {"updateSteno", {"x"}},
        {"updateStenoChar", {"x"}},
        {"clearAllSteno", {}},
        {"globReplace", {"a", "b"}},
        {"bulkReplace", {1, 2, list}},
        {"receiveVTL3EarlyWarning", {"x"}},
        {"receiveMobileHostLoginResult", {"Failed"}},
        {"receiveLegStatus", {true}},
        {"playFMGStream", {}},
        {"receiveAllUsers", {rec}},
        {"beginTechHelpSession", {amf::Value::list({"rtmp://help.example.net/help"})}},
    };
    QHash<QString, QString> answers;
    amf::Value bandwidthCheck;
    for (const auto &[name, args] : calls)
        rig.serverClient()->call(name, args, [&answers, &bandwidthCheck, name](const rtmp::Command &a) {
            answers.insert(name, a.name);
            if (name == QLatin1String("onBWCheck"))
                bandwidthCheck = a.args.value(0);
        });
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), calls.size(), kNetWaitMs);
    // Being answered is not enough, since an error is an answer too. Checking name by name lets
    // the failure message say which call was refused.
    for (const auto &[name, args] : calls)
        QVERIFY2(answers.value(name) == QLatin1String("_result"), qPrintable(name));
    QCOMPARE(bandwidthCheck.toDouble(), 0.0);
    // Together with the line above this asks for the number zero itself, not for another kind of
    // value that merely converts to it.
    QVERIFY(bandwidthCheck.isNumber());
    QVERIFY(!rig.logged(QStringLiteral("FMSEndpoint public onFault")));
    QVERIFY(rig.logged(QStringLiteral("bandwidth = 1200 Kbps.")));
    // This call is accepted and answered like the others but leaves no trace in the log.
    QVERIFY(!rig.logged(QStringLiteral("receiveVTL3EarlyWarning")));
    QVERIFY(e.connected());
    QVERIFY(rig.journal.contains("event:SwitchView:MeetingWaitForHost")); // waitForHost
    QVERIFY(rig.journal.contains("event:UsersChangeName:Ann (2)"));
}

void TestFMSEndpoint::serverCallsReachTheirOperations()
{
    // Each server call lands on the operation of its name with its arguments
    // in order; the operations of the later duties fill in what they do.
    // Missing trailing arguments arrive as their defaults.
    EndpointRig rig;
    // Has to be set before connectFirst(), which uses the endpoint the rig makes. The static_cast
    // below is valid only because this factory creates a WatchedEndpoint.
    rig.factory = [](EndpointHost *host, const amf::Value &props) {
        return std::make_unique<WatchedEndpoint>(host, props);
    };
    QVERIFY(rig.connectFirst("Deposition"));
    auto &e = static_cast<WatchedEndpoint &>(*rig.endpoint);
    // The arguments sent and the tail together give the operation's full parameter list:
    // receiveInitMeetVars gets 9 sent values plus "" for its tenth, deleteUser gets one plus
    // false, playFMGStream gets none plus "".
    struct Case {
        QString name;
        int sent;
        QList<amf::Value> tail; // what the operation gets for the arguments left out
    };
    // Lists only operations that WatchedEndpoint records. Calls such as onBWCheck or updateSteno
    // are not overridden there, so adding them here would make the numbers differ. When an
    // operation is added, it needs both an override above and an entry here.
    const QList<Case> cases{
        {"receiveInitMeetVars", 9, {""}}, {"receiveRecordingDelay", 1, {}}, {"receiveMeetingInfo", 1, {}},
        {"receiveUserList", 1, {}},       {"acceptUser", 1, {}},            {"waitForHost", 0, {}},
        {"hostApproval", 2, {}},          {"changeDuplicateUserName", 1, {}}, {"enterMeetingPassword", 1, {}},
        {"receiveUpdateMeetingState", 1, {}}, {"updateMessages", 2, {}},    {"clearChatHistory", 0, {}},
        {"clearAlertHistory", 0, {}},     {"bulkSingleUpdate", 1, {}},      {"singleUpdate", 1, {}},
        {"receiveUpdateUser", 2, {}},     {"deleteUser", 1, {false}},       {"receiveServerMessage", 2, {}},
        {"setKickBool", 1, {}},           {"receiveRecordingStatus", 1, {}}, {"onMetaData", 1, {}},
        {"receiveCompShare", 2, {}},      {"sendAudioVolume", 1, {}},       {"receiveAudioVolume", 1, {}},
        {"forceVTLStop", 1, {}},          {"forceVTLPause", 1, {}},         {"addLine", 1, {}},
        {"rmvLine", 0, {}},               {"receiveRawSteno", 1, {}},       {"receiveB64Steno", 1, {}},
        {"clearAllSteno", 0, {}},         {"globReplace", 2, {}},           {"bulkReplace", 3, {}},
        {"receiveMobileHostLoginResult", 1, {}}, {"receiveLegStatus", 1, {}}, {"playFMGStream", 0, {""}},
        {"receiveAllUsers", 1, {}},       {"beginTechHelpSession", 1, {}},
    };
    int answered = 0;
    for (const Case &c : cases) {
        QList<amf::Value> args;
        // Each argument carries the call's name and its position, for instance "hostApproval#0"
        // and "hostApproval#1", so swapped, lost or misdirected arguments cannot pass unnoticed.
        for (int i = 0; i < c.sent; ++i)
            args << amf::Value(c.name + u'#' + QString::number(i));
        rig.serverClient()->call(c.name, args, [&](const rtmp::Command &) { ++answered; });
    }
    QTRY_COMPARE_WITH_TIMEOUT(answered, int(cases.size()), kNetWaitMs);
    // The equal count shows that no call reached two operations and none was lost. It also makes
    // the access by index in the loop below valid.
    QCOMPARE(e.reached.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        QList<amf::Value> expected;
        for (int k = 0; k < c.sent; ++k)
            expected << amf::Value(c.name + u'#' + QString::number(k));
        expected << c.tail;
        QCOMPARE(e.reached.at(i).first, c.name);
        QVERIFY2(e.reached.at(i).second == expected, qPrintable(c.name));
    }
}

void TestFMSEndpoint::serverCallsWithBrokenArguments()
{
    // Missing arguments and arguments of the wrong kind are taken as the
    // server's mistake: answered, nothing breaks, the meeting goes on.
    // (A refusing admission needs no argument, so "hostApproval" is left out.)
    EndpointRig rig;
    QVERIFY(rig.connectFirst("Deposition"));
    // Taken from the endpoint's own list instead of being written out, so a server call added
    // there is covered by this test without a change here.
    QStringList names = FMSEndpoint::serverCallNames();
    names.removeAll(QStringLiteral("hostApproval"));
    // Has a test of its own, serverCloseCall(), which also checks its trace line.
    names.removeAll(QStringLiteral("close"));
    int answered = 0;
    QStringList errors;
    // Two rounds over all names: first with no arguments at all, then with a number, a text and
    // null. The second round also hands surplus arguments to operations that take fewer than
    // three.
    for (const QList<amf::Value> &args : {QList<amf::Value>{}, QList<amf::Value>{7, "x", amf::Value::null()}})
        for (const QString &name : std::as_const(names))
            rig.serverClient()->call(name, args, [&, name](const rtmp::Command &a) {
                ++answered;
                if (a.name != QLatin1String("_result"))
                    errors << name;
            });
    // Each name is answered twice, once per round. Only after the last answer is the list of
    // errors complete, and the callbacks no longer need the local variables they refer to.
    QTRY_COMPARE_WITH_TIMEOUT(answered, 2 * int(names.size()), kNetWaitMs);
    QCOMPARE(errors, QStringList());
    QVERIFY(rig.endpoint->connected());
}

void TestFMSEndpoint::serverCloseCall()
{
    // "close" is a call of no use to the client: a trace line, and the
    // meeting goes on.
    EndpointRig rig;
    QVERIFY(rig.connectFirst());
    QString answer;
    rig.serverClient()->call("close", {}, [&](const rtmp::Command &a) { answer = a.name; });
    // Also stops when the connection is lost. If "close" were taken literally, the answer might
    // not come, and the test would otherwise sit out the whole wait before failing.
    QVERIFY(QTest::qWaitFor([&] { return !answer.isEmpty() || !rig.endpoint->connected(); }, kNetWaitMs));
    QCOMPARE(answer, QStringLiteral("_result"));
    QVERIFY(rig.logged(QStringLiteral("FMSEndpoint close")));
    QVERIFY(rig.endpoint->connected());
    QVERIFY(rig.journal.isEmpty());
}

void TestFMSEndpoint::unknownServerCall()
{
    EndpointRig rig;
    QVERIFY(rig.connectFirst());
    FMSEndpoint &e = *rig.endpoint;
    QString answer;
    rig.serverClient()->call("noSuchOperation", {1}, [&](const rtmp::Command &a) { answer = a.name; });
    // The server gets an error for a name the endpoint does not offer. On the client's side it is
    // only a log line: no event, no word to the host, and the connection stays open.
    QTRY_COMPARE_WITH_TIMEOUT(answer, QStringLiteral("_error"), kNetWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.logged(QStringLiteral("FMSEndpoint public onFault")), kNetWaitMs);
    QVERIFY(e.connected());
    QVERIFY(rig.journal.isEmpty());
    // Shows that the connection still carries calls after the fault, beyond merely being reported
    // as open.
    e.callFMServer("setUserName", std::nullopt, {"Bea"});
    QTRY_VERIFY_WITH_TIMEOUT(rig.callNames().contains("setUserName"), kNetWaitMs);
}

void TestFMSEndpoint::disconnectMidAttempt_data()
{
    QTest::addColumn<bool>("opening");
    QTest::addColumn<bool>("dropped"); // the endpoint is destroyed instead
    QTest::addRow("disconnect during the retry wait") << false << false;
    QTest::addRow("disconnect while the connection opens") << true << false;
    QTest::addRow("dropped during the retry wait") << false << true;
    QTest::addRow("dropped while the connection opens") << true << true;
}

void TestFMSEndpoint::disconnectMidAttempt()
{
    QFETCH(bool, opening);
    QFETCH(bool, dropped);
    EndpointRig rig;
    FMSEndpoint &e = rig.make(EndpointRig::properties("rtmp", "1935"));
    e.connect();
    // The default address starts its attempt at 500 ms. With 499 the endpoint is still in the
    // retry wait; with 500 the attempt has just begun, and as no events are processed before the
    // next step, it cannot have completed.
    rig.clock.advance(opening ? 500 : 499);
    QCOMPARE(rig.attempts().size(), opening ? 1 : 0);
    if (dropped) {
        // Destroys the endpoint, so the reference e is dangling from here on. That is why the
        // checks that use it stand only in the other branch.
        rig.endpoint.reset();
    } else {
        // False means that there was no open connection to close. The attempt is given up all the
        // same, and the device may idle again at once.
        QVERIFY(!e.disconnect());
        QVERIFY(!dev::KeepAwake::instance().keepAwake());
        QVERIFY(!e.connected());
    }
    QTest::qWait(20); // the dropped connection object goes on the next turn
    QCOMPARE(rig.clock.pendingCount(), 0); // retry wait and attempt timers gone
    // Time passes on both clocks: the rig's, for timers that should be gone, and the real one, for
    // a connection that might still open on loopback. Neither may lead to a connect, a status, an
    // event or a word to the host.
    rig.clock.advance(20000);
    QTest::qWait(200);
    QCOMPARE(rig.connects, 0);
    QCOMPARE(rig.attempts().size(), opening ? 1 : 0);
    QVERIFY(rig.statusCodes().isEmpty());
    QVERIFY(rig.journal.isEmpty());
    QVERIFY(rig.host.heard.isEmpty());
}

void TestFMSEndpoint::disconnectWhileOpen_data()
{
    using Calls = QList<std::pair<QString, QList<amf::Value>>>;
    QTest::addColumn<QString>("meetingType");
    QTest::addColumn<Calls>("stops");
    // The stop calls the server must receive, in this order. The expected lists are complete, so
    // an additional call fails the row as well.
    QTest::addRow("standard meeting tells audio and video")
        << "Standard" << Calls{{"setTransmittingAudio", {false}}, {"setVideoStatus", {false}}};
    // "u-1" is the user's own id in the meeting. The microphone is on in this row too, yet no
    // audio call may be sent.
    QTest::addRow("deposition tells video and the video stream, never audio")
        << "Deposition" << Calls{{"setVideoStatus", {false}}, {"setVideoStreamStatus", {"u-1", false}}};
}

void TestFMSEndpoint::disconnectWhileOpen()
{
    using Calls = QList<std::pair<QString, QList<amf::Value>>>;
    QFETCH(QString, meetingType);
    QFETCH(Calls, stops);
    EndpointRig rig;
    QVERIFY(rig.connectFirst(meetingType));
    FMSEndpoint &e = *rig.endpoint;
    QVERIFY(rig.deliverInitialData());
    rig.calls.clear(); // "noStream" of the initial data (no camera, no microphone then)
    QObject camera, microphone;
    // Set only after the initial data and the clearing of the recorded calls, so that what the
    // server receives from here on comes from disconnect() alone. Plain objects are enough as
    // devices, since the test only looks at whether the pointers are set.
    e.hasMic = true;
    e.hasVideo = true;
    e.userMicrophone = &microphone;
    e.userCamera = &camera;
    QVERIFY(e.disconnect());
    // Sent before the close, so the server has them all.
    QTRY_COMPARE_WITH_TIMEOUT(rig.calls.size(), stops.size(), kNetWaitMs);
    for (int i = 0; i < stops.size(); ++i) {
        QCOMPARE(rig.calls.at(i).first, stops.at(i).first);
        // Wrapping both argument lists in a list value gives them a readable text form, so a
        // mismatch prints the two lists.
        QCOMPARE(amf::Value::list(rig.calls.at(i).second).debugString(), amf::Value::list(stops.at(i).second).debugString());
    }
    // disconnect() resets the device flags and pointers on the endpoint itself, besides telling
    // the server.
    QVERIFY(!e.hasMic && !e.hasVideo && !e.userCamera && !e.userMicrophone);
    QVERIFY(!e.connected());
    QVERIFY(!e.keepAliveRunning());
    QTest::qWait(100);
    QVERIFY(rig.host.heard.isEmpty()); // a close by the user announces nothing
    QVERIFY(!rig.journal.contains(QStringLiteral("event:ErrorConnectionTerminated:")));
}

void TestFMSEndpoint::idleMode_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("awakeAfter");
    QTest::addRow("no success within 16000 ms lets the device idle") << false << false;
    QTest::addRow("a success keeps it awake") << true << true;
}

void TestFMSEndpoint::idleMode()
{
    QFETCH(bool, answered);
    QFETCH(bool, awakeAfter);
    EndpointRig rig;
    rig.accept(answered ? QSet<QString>{"rtmp 1935"} : QSet<QString>{}, true);
    FMSEndpoint &e = rig.make(EndpointRig::properties("rtmp", "1935"));
    e.connect();
    rig.clock.advance(500);
    if (answered)
        QTRY_VERIFY_WITH_TIMEOUT(e.connected(), kNetWaitMs);
    // With the 500 ms above this makes 15999 ms since connect(), one short of the limit. The limit
    // is thus counted from connect(), not from the start of the first attempt. Waiting for the
    // connection in between does not move the rig's clock.
    rig.clock.advance(15499);
    QVERIFY(dev::KeepAwake::instance().keepAwake());
    rig.clock.advance(1);
    // Reaching the limit only lets the device idle. The host hears nothing of it, and in the row
    // without a success the endpoint is simply still not connected.
    QCOMPARE(dev::KeepAwake::instance().keepAwake(), awakeAfter);
    QCOMPARE(e.connected(), answered);
    QVERIFY(rig.host.heard.isEmpty());
}

void TestFMSEndpoint::chatGroupMembers_data()
{
    QTest::addColumn<QString>("meetingType");
    QTest::addColumn<bool>("laterList"); // the list comes after the initial data
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<bool>("raised");
    QTest::addRow("deposition keeps the own group without the user")
        << "Deposition" << false << QStringList{"u-2", "u-4"} << true;
    QTest::addRow("a later participant list refreshes the group")
        << "Deposition" << true << QStringList{"u-2", "u-4"} << true;
    QTest::addRow("standard meeting has no groups") << "Standard" << false << QStringList{} << false;
    // The difference between group 0 and no group: the endpoint's chatGroupID is 0 in this row,
    // and one participant really is in group 0, but with noChatGroup set nobody may be picked. The
    // change event is still raised.
    QTest::addRow("no chat group named: no members, not group 0's")
        << "Deposition" << false << QStringList{} << true;
}

void TestFMSEndpoint::chatGroupMembers()
{
    QFETCH(QString, meetingType);
    QFETCH(bool, laterList);
    QFETCH(QStringList, members);
    QFETCH(bool, raised);
    EndpointRig rig;
    QVERIFY(rig.connectFirst(meetingType));
    FMSEndpoint &e = *rig.endpoint;
    // Depends on the row's name: a row whose name starts with "no chat group" runs without a
    // group. Renaming that row would silently change what it tests.
    e.noChatGroup = QByteArray(QTest::currentDataTag()).startsWith("no chat group");
    e.chatGroupID = e.noChatGroup ? 0 : 3;
    auto entry = [](const char *id, const amf::Value &group) {
        return amf::Value::record({{"label", id}, {"data", id}, {"host", false}, {"chatGroupID", group}});
    };
    // With the own group 3, "u-1" is left out as the user, "u-2" matches, "u-3" is in another
    // group and "u-4" matches although its group is the text "3". "u-5" has no group and "u-6" is
    // in group 0, so both stay out, which leaves "u-2" and "u-4".
    const amf::Value users = amf::Value::list({entry("u-1", 3), entry("u-2", 3), entry("u-3", 4), entry("u-4", "3"),
                                               entry("u-5", amf::Value()), entry("u-6", 0)});
    if (laterList) {
        QVERIFY(rig.deliverInitialData());
        QVERIFY(e.chatGroupMembers.isEmpty());
        // Removes the events of the initial data, so that a ChatGroupChanged found at the end can
        // only come from the later participant list.
        rig.journal.clear();
        bool delivered = false;
        rig.serverClient()->call("receiveUserList", {users}, [&](const rtmp::Command &) { delivered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(delivered, kNetWaitMs);
    } else {
        QVERIFY(rig.deliverInitialData(users));
    }
    QStringList ids;
    for (const amf::Value &m : std::as_const(e.chatGroupMembers))
        ids << m["data"].toString();
    // Compares order as well as content: the members keep the order of the participant list.
    QCOMPARE(ids, members);
    QCOMPARE(rig.journal.contains(QStringLiteral("event:ChatGroupChanged:")), raised);
}

void TestFMSEndpoint::videoLayout()
{
    EndpointRig rig;
    FMSEndpoint &e = rig.make(EndpointRig::properties("rtmp", "1935"));
    QCOMPARE(e.videoLayout(), QStringLiteral("Fit"));
    QVERIFY(!e.connected());
    // Setting the value it already has still raises the event, so listeners cannot take it as
    // proof of a change. No connection is needed for it either.
    e.setVideoLayout(QStringLiteral("Fit"));
    e.setVideoLayout(QStringLiteral("Grid"));
    QCOMPARE(rig.journal, (QStringList{"event:WebcamLayoutChange:Fit", "event:WebcamLayoutChange:Grid"}));
    QCOMPARE(e.videoLayout(), QStringLiteral("Grid"));
    QVERIFY(!e.disconnect()); // nothing to close before connect
}

// Runs the tests with a core application: the event loop needed for sockets and waits is there,
// but no display is. The moc include after it is required because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFMSEndpoint)
#include "tst_FMSEndpoint.moc"
