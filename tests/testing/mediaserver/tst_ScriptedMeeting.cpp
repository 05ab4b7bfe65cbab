// The scripted meeting with bare RTMP clients on loopback.
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerSharedObject.h"
#include "SupportDesk.h"
#include "TranscriptFeed.h"
#include "rtmp/SharedObject.h"
#include "clock/Clock.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace mediaserver;
using amf::Value;

namespace {

// A bare client that records the server's calls by name.
class Peer : public rtmp::ClientObject {
public:
    // Returning true accepts whatever the server calls, so a test can look for any name
    // afterwards. The result pointer is left alone, as no value is sent back.
    bool invoke(const QString &name, const QList<Value> &args, Value *) override
    {
        calls.append({name, args});
        return true;
    }
    // Walks backwards to find the newest call. If there was none the list is empty, and the
    // callers' `value(n)` then gives a default Value where `at(n)` would be out of range.
    QList<Value> last(const QString &name) const
    {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->first == name)
                return it->second;
        return {};
    }
    int count(const QString &name) const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(), [&](const auto &c) { return c.first == name; }));
    }
    // `n` is the total since the peer was made, not a number of further calls: to see a second
    // status message after a first one, a test waits for 2.
    bool waitFor(const QString &name, int n = 1) const
    {
        return QTest::qWaitFor([&] { return count(name) >= n; }, 5000);
    }
    // Calls are kept in order of arrival and never cleared. The connection is declared after them
    // and so is destroyed first, while the list it may still report to exists.
    QList<std::pair<QString, QList<Value>>> calls;
    rtmp::Connection nc;
};

// The live deposition's fixture with its feed's steps `afterMs` apart,
// looped or not; its number of steps into `steps`.
base::Expected<Value> quickFeed(int afterMs, bool loop, qsizetype *steps = nullptr)
{
    auto fixture = ScriptedMeeting::loadFixture(QStringLiteral(TELL_MEETING_FIXTURES "/deposition-live.json"));
    if (!fixture)
        return fixture;
    // `feed` and `list` are copies, so the changes have to be put back from the inside out: the
    // steps into the feed, then the feed into the fixture.
    Value feed = (*fixture)[u"transcriptFeed"];
    QList<Value> list = feed[u"steps"].items();
    for (Value &step : list)
        step.set("after", afterMs);
    feed.set("steps", Value::list(list));
    feed.set("loop", loop);
    fixture->set("transcriptFeed", feed);
    if (steps)
        *steps = list.size();
    return fixture;
}

// Waits while firing what falls due on the virtual clock.
bool waitOn(clk::VirtualClock &clock, const std::function<bool()> &done)
{
    return QTest::qWaitFor([&] {
        // The virtual clock does not move here; that takes `advance`. Due timers are fired before
        // the condition is checked, and the surrounding wait handles the network traffic they
        // cause.
        clock.runDue();
        return done();
    }, 5000);
}

// The demo meeting with "Gus Guest" (and another participant) in it, then
// on a virtual clock that the test moves, installed until the run ends.
struct DemoRun {
    std::unique_ptr<ScriptedMeeting> meeting;
    Peer guest, other;
    clk::VirtualClock clock;
    // This body runs before the members are destroyed, so the clock is no longer installed when it
    // goes away. As the last member it goes first, then the peers, then the meeting.
    ~DemoRun() { clk::Clock::install(nullptr); }
    bool wait(const std::function<bool()> &done) { return waitOn(clock, done); }
};

} // namespace

class tst_ScriptedMeeting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rightsComeFromTheFixtureNotTheConnectObject();
    void chatReachesItsAddresseesWithTheSendersId();
    void admissionWaitsRefusesAndNamesDuplicates();
    void duplicateNameIsAdmittedUnderTheNameItGivesNext();
    void hostRightsComeFromAHostWebSessionNotTheFlag();
    void reservedMicrophoneNeedsAHostLoginBoundToTheOwnId();
    void chatComesBackToEveryoneUntilTheMeetingInformationWithdrawsIt();
    void recordingStartsAfterItsDelay();
    void demoEventsWaitForTheirCallsInOrder();
    void endExhibitCarriesWhoStartedIt();
    void transcriptHistoryOnlyWithTheRight();
    void recordedStreamPlays();
    void transcriptFeedPlaysOnceSomeoneJoined();
    void loopedFeedWritesNewLinesEachRound();
    void pausedFeedHoldsAndGoesOnWhereItStood();
    void helpRequestsNeedTheSupportDesksWord();
    void brokenFixturesAreNamed_data();
    void brokenFixturesAreNamed();

private:
    // Connects `peer` as `name`, claiming host rights in the connect object
    // (with the web session `session`).
    bool join(Peer &peer, const QString &name, const QString &app = QStringLiteral("meeting"), const QString &session = {});
    // The demo meeting (host-reserved microphone, guests filtered, events) at "meeting-demo".
    std::unique_ptr<ScriptedMeeting> demoMeeting();
    // `run` joined (with `otherName` too when given), then on virtual time.
    bool startDemo(DemoRun &run, const QString &otherName = {});

    // Both meetings are built on applications of this server, so they have to go before it. The
    // declaration order and `cleanup` both see to that.
    std::unique_ptr<MediaServer> m_server;
    std::unique_ptr<ScriptedMeeting> m_meeting;
    std::unique_ptr<ScriptedMeeting> m_depo;
};

void tst_ScriptedMeeting::init()
{
    m_server = std::make_unique<MediaServer>();
    QVERIFY(m_server->listen());
    const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
    auto standard = ScriptedMeeting::loadFixture(dir + QStringLiteral("/standard.json"));
    auto depo = ScriptedMeeting::loadFixture(dir + QStringLiteral("/deposition.json"));
    // `error()` is read only when loading failed. The checks also protect the dereferences below,
    // since a failed one leaves `init`.
    QVERIFY2(standard, standard ? "" : qPrintable(standard.error()));
    QVERIFY2(depo, depo ? "" : qPrintable(depo.error()));
    m_meeting = std::make_unique<ScriptedMeeting>(m_server->addApplication("meeting"), *standard, dir);
    m_depo = std::make_unique<ScriptedMeeting>(m_server->addApplication("depo"), *depo, dir);
}

void tst_ScriptedMeeting::cleanup()
{
    m_meeting.reset();
    m_depo.reset();
    m_server.reset();
}

bool tst_ScriptedMeeting::join(Peer &peer, const QString &name, const QString &app, const QString &session)
{
    // The client object is set before connecting, so the server's first calls are not lost.
    peer.nc.setClient(&peer);
    const Value claim = Value::record({{"UserName", name},
                                       {"IsHost", true},
                                       {"phpsession", session},
                                       {"Permissions", Value::record({{"Host", true}, {"Chat", true}, {"Record", true}})}});
    peer.nc.connect(m_server->url(QStringLiteral("rtmp"), app), {claim});
    // Connected does not mean admitted: someone in the waiting room, refused or with a taken name
    // gets this far too. Tests that need a seat therefore wait for `receiveInitMeetVars` as well.
    return QTest::qWaitFor([&] { return peer.nc.isConnected(); }, 5000);
}

// A carrier gets no seat; its "beginTechHelpSession" reaches the guest only
// when the support desk vouches for it (its own address, a technician
// connected to it); at the desk a guest talks only after accepting and
// writes only its own typing slot.
void tst_ScriptedMeeting::helpRequestsNeedTheSupportDesksWord()
{
    // One address serves three uses: the technician and the guest connect to it, and the help
    // request carries it for the desk to compare with its own.
    const QString deskUrl = m_server->url(QStringLiteral("rtmp"), QStringLiteral("support"));
    SupportDesk desk(m_server->addApplication(QStringLiteral("support")), deskUrl, QStringLiteral("Tess"));
    Peer walt, carrier, tech, waltAtDesk;
    QVERIFY(join(walt, QStringLiteral("Walt Witness"), QStringLiteral("depo")));
    QVERIFY(walt.waitFor("receiveInitMeetVars"));
    const QStringList present = m_depo->presentIds();
    carrier.nc.setClient(&carrier);
    // The carrier does not use `join`, as its connect object has no user name. It claims to be a
    // host as well, which must not help it.
    carrier.nc.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")),
                       {Value::record({{"MeetID", "depo"}, {"CarrierOnly", true}, {"IsHost", true}, {"invisible", true}})});
    QVERIFY(QTest::qWaitFor([&] { return carrier.nc.isConnected(); }, 5000));
    // The request names the addressees, the function to call at their end, and that function's
    // arguments. `d-2` is Walt.
    const QList<Value> request{Value::list({"d-2"}), "beginTechHelpSession", Value::list({deskUrl, "Tess"})};
    QList<Value> errors;
    // There is no success callback, so `errors` counts the refusals: one without a desk, two
    // without a technician, and still two after the request that goes through.
    const rtmp::Responder answer{{}, [&errors](const Value &e) { errors << e; }};
    // No desk to vouch; then a desk but no technician "Tess" at it.
    carrier.nc.call(QStringLiteral("remoteFunction"), answer, request);
    QVERIFY(QTest::qWaitFor([&] { return errors.size() == 1; }, 5000));
    // The meeting does not know the desk itself. It hands the request to this function and goes by
    // the answer.
    m_depo->setTechSupport([&desk](const Value &r) { return desk.vouches(r); });
    carrier.nc.call(QStringLiteral("remoteFunction"), answer, request);
    QVERIFY(QTest::qWaitFor([&] { return errors.size() == 2; }, 5000));
    QCOMPARE(m_depo->log().filter(QStringLiteral("refused remoteFunction beginTechHelpSession")).size(), 2);
    tech.nc.setClient(&tech);
    tech.nc.connect(deskUrl, {Value::record({{"CU_ID", 42}, {"userName", "Tess"}})});
    QVERIFY(QTest::qWaitFor([&] { return tech.nc.isConnected(); }, 5000));
    carrier.nc.call(QStringLiteral("remoteFunction"), answer, request);
    QVERIFY(walt.waitFor("beginTechHelpSession"));
    QCOMPARE(walt.last("beginTechHelpSession").value(0).items(), (QList<Value>{deskUrl, "Tess"}));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(m_depo->presentIds(), present); // the carrier took no seat
    QVERIFY(m_depo->log().contains(QStringLiteral("carrier connected")));

    // At the desk: no line before accepting; only the own slot.
    waltAtDesk.nc.setClient(&waltAtDesk);
    waltAtDesk.nc.connect(deskUrl, {Value::record({{"userName", "Walt Witness"}})});
    QVERIFY(QTest::qWaitFor([&] { return waltAtDesk.nc.isConnected(); }, 5000));
    waltAtDesk.nc.call(QStringLiteral("sendMessage"), {QStringLiteral("early")});
    QVERIFY(QTest::qWaitFor([&] { return desk.log().contains(QStringLiteral("refused message from Walt Witness")); }, 5000));
    rtmp::SharedObject status(SupportDesk::kStatusLog, false);
    QVERIFY(status.connect(&waltAtDesk.nc));
    QVERIFY(QTest::qWaitFor([&] { return status.isConnected(); }, 5000));
    status.setProperty(QStringLiteral("Tess"), QStringLiteral("Tess has left"));
    status.setProperty(QStringLiteral("Walt Witness"), QStringLiteral("Walt Witness is typing..."));
    // The slots are read from the server's copy, since the client's own copy could not show what
    // the server refused.
    mediaserver::ServerSharedObject *kept = desk.application().sharedObject(SupportDesk::kStatusLog);
    // The foreign slot was set first on the same connection, so once the own slot has arrived the
    // other has been handled too. Its absence below is then a refusal and not a delay.
    QVERIFY(QTest::qWaitFor([&] { return kept->slot(QStringLiteral("Walt Witness")).toString() == u"Walt Witness is typing..."; }, 5000));
    QVERIFY(kept->slot(QStringLiteral("Tess")).isUndefined());
    waltAtDesk.nc.call(QStringLiteral("sessionAccept"), {true});
    QVERIFY(tech.waitFor("receiveStatus"));
    QCOMPARE(tech.last("receiveStatus").value(0).toString(), QStringLiteral("Accepted."));
    waltAtDesk.nc.call(QStringLiteral("sendMessage"), {QStringLiteral("now")});
    QVERIFY(tech.waitFor("receiveMessage"));
    // The desk puts the sender's name in front itself: `now` goes out as `<b>Walt Witness:</b>
    // now`.
    QCOMPARE(tech.last("receiveMessage").value(0).toString(), QStringLiteral("<b>Walt Witness:</b> now"));
    waltAtDesk.nc.close();
    // The first status was "Accepted.", so the one about leaving is the second.
    QVERIFY(tech.waitFor("receiveStatus", 2));
    QCOMPARE(tech.last("receiveStatus").value(0).toString(), QStringLiteral("Guest has disconnected."));
}

void tst_ScriptedMeeting::rightsComeFromTheFixtureNotTheConnectObject()
{
    Peer guest;
    QVERIFY(join(guest, QStringLiteral("Gus Guest")));
    QVERIFY(guest.waitFor("receiveInitMeetVars"));
    const QList<Value> init = guest.last("receiveInitMeetVars");
    // Of the arguments, 0 is the user list, 1 holds the participants' records by id and 4 is the
    // receiver's own id. The fixture ties the name Gus Guest to `u-2`.
    QCOMPARE(init.value(4).toString(), QStringLiteral("u-2"));
    // Enzo (in the meeting from the start) and Gus, in connection order.
    QCOMPARE(init.value(0).size(), 2);
    QCOMPARE(init.value(0).at(0)[u"data"].toString(), QStringLiteral("u-3"));
    QCOMPARE(init.value(0).at(1)[u"data"].toString(), QStringLiteral("u-2"));
    QCOMPARE(init.value(0).at(1)[u"host"].toBool(), false);
    QCOMPARE(init.value(1)[u"u-3"][u"StreamFMLE"].toString(), QStringLiteral("u-3-encoder"));
    // How the fixture treats someone's admission stays on the server and is not sent to the
    // participants.
    QVERIFY(!init.value(1)[u"u-2"].contains(u"admission"));

    // The claimed host right does not let the guest mute everyone or record.
    guest.nc.call("sendUpdateMeetingState", {Value::list({Value::record({{"label", "Audio"}, {"data", "Mute"}}),
                                                          Value::record({{"label", "Mute"}, {"data", true}})})});
    guest.nc.call("startRecording", QList<Value>{});
    // The update has two entries and the recording is one request more, which makes three
    // refusals. Waiting for them first gives the two checks below a meaning, since by then the
    // requests have been handled.
    QVERIFY(QTest::qWaitFor([&] { return m_meeting->log().filter("refused").size() >= 3; }, 5000));
    QVERIFY(!m_meeting->meetingState().contains(u"Audio"));
    QCOMPARE(guest.count("receiveRecordingStatus"), 0);
}

void tst_ScriptedMeeting::chatReachesItsAddresseesWithTheSendersId()
{
    Peer host, guest;
    QVERIFY(join(host, QStringLiteral("Hana Host")));
    QVERIFY(host.waitFor("receiveInitMeetVars"));
    QVERIFY(join(guest, QStringLiteral("Gus Guest")));
    QVERIFY(guest.waitFor("receiveInitMeetVars"));
    // The host has to have heard of the guest before the chat begins.
    QVERIFY(host.waitFor("receiveAllUsers"));
    QVERIFY(host.last("receiveAllUsers").value(0).contains(u"u-2"));

    guest.nc.call("sendChat", {Value::list({"u-1"}), "<b>Gus Guest:</b> psst\n"});
    guest.nc.call("sendChat", {Value::list({"_ALL_"}), "<b>Gus Guest:</b> hello\n"});
    QVERIFY(guest.waitFor("updateMessages"));
    // The host gets both lines, the private one as its addressee and the public one like
    // everybody.
    QVERIFY(host.waitFor("updateMessages", 2));
    // The private line was sent first, so if it were returned to its sender it would have arrived
    // before the public one.
    QCOMPARE(guest.count("updateMessages"), 1); // the public line only
    // The lookup compares the whole call: the text, the addressees and the sender's id, which the
    // server adds, as the guest sent just the first two.
    QCOMPARE(host.calls.at(host.calls.indexOf(std::pair<QString, QList<Value>>{
                                "updateMessages", {"<b>Gus Guest:</b> psst\n", Value::list({"u-1"}), "u-2"}}))
                 .second.value(2)
                 .toString(),
             QStringLiteral("u-2"));

    guest.nc.close();
    QVERIFY(host.waitFor("deleteUser"));
    QCOMPARE(host.last("deleteUser").value(0).toString(), QStringLiteral("u-2"));
}

void tst_ScriptedMeeting::admissionWaitsRefusesAndNamesDuplicates()
{
    Peer waiting, denied, host, twin;
    QVERIFY(join(waiting, QStringLiteral("Wanda Waiting")));
    // The connection stays open while she waits, and the approval below is sent over it.
    QVERIFY(waiting.waitFor("waitForHost"));
    QVERIFY(join(denied, QStringLiteral("Dario Denied")));
    QVERIFY(denied.waitFor("hostApproval"));
    QCOMPARE(denied.last("hostApproval").value(0).toBool(), false);
    // A refusal comes with a reason for the user to read.
    QVERIFY(!denied.last("hostApproval").value(1).toString().isEmpty());
    QCOMPARE(denied.count("receiveInitMeetVars"), 0);

    QVERIFY(join(host, QStringLiteral("Hana Host")));
    QVERIFY(host.waitFor("receiveInitMeetVars"));
    // Wanda is `u-4`. The approval gives her first the answer and then the data for entering that
    // a guest without a waiting room gets at once.
    host.nc.call("approveUser", {"u-4", true, ""});
    QVERIFY(waiting.waitFor("receiveInitMeetVars"));
    QCOMPARE(waiting.last("hostApproval").value(0).toBool(), true);

    QVERIFY(join(twin, QStringLiteral("Hana Host")));
    QVERIFY(twin.waitFor("changeDuplicateUserName"));
    // The server proposes a free name by adding a number, and it sends no meeting data until the
    // name is settled.
    QCOMPARE(twin.last("changeDuplicateUserName").value(0).toString(), QStringLiteral("Hana Host 2"));
    QCOMPARE(twin.count("receiveInitMeetVars"), 0);
}

std::unique_ptr<ScriptedMeeting> tst_ScriptedMeeting::demoMeeting()
{
    // A fixture that does not load gives a null pointer, which the callers check before they use
    // the meeting.
    auto fixture = ScriptedMeeting::loadFixture(QStringLiteral(TELL_MEETING_FIXTURES "/standard-demo.json"));
    if (!fixture)
        return {};
    return std::make_unique<ScriptedMeeting>(m_server->addApplication("meeting-demo"), *fixture);
}

bool tst_ScriptedMeeting::startDemo(DemoRun &run, const QString &otherName)
{
    run.meeting = demoMeeting();
    if (!run.meeting || !join(run.guest, QStringLiteral("Gus Guest"), QStringLiteral("meeting-demo"))
        || !run.guest.waitFor("receiveInitMeetVars"))
        return false;
    if (!otherName.isEmpty()
        && (!join(run.other, otherName, QStringLiteral("meeting-demo")) || !run.other.waitFor("receiveInitMeetVars")))
        return false;
    // The clock is installed after the joins because `join` and `waitFor` wait in real time and
    // fire nothing on a virtual clock. When a join fails, no clock has been installed.
    clk::Clock::install(&run.clock);
    return true;
}

void tst_ScriptedMeeting::duplicateNameIsAdmittedUnderTheNameItGivesNext()
{
    Peer twin;
    QVERIFY(join(twin, QStringLiteral("Enzo Encoder"))); // Enzo is in the meeting from the start
    QVERIFY(twin.waitFor("changeDuplicateUserName"));
    QCOMPARE(twin.last("changeDuplicateUserName").value(0).toString(), QStringLiteral("Enzo Encoder 2"));
    // Still taken: asked again; then a free name is admitted as a guest.
    twin.nc.call("setUserName", {"Enzo Encoder"});
    QVERIFY(twin.waitFor("changeDuplicateUserName", 2));
    QCOMPARE(twin.count("receiveInitMeetVars"), 0);
    twin.nc.call("setUserName", {"Enzo Encoder 2"});
    QVERIFY(twin.waitFor("receiveInitMeetVars"));
    const QList<Value> init = twin.last("receiveInitMeetVars");
    const QString id = init.value(4).toString();
    // The new name is not one of the fixture's people, so the server makes up an id with the
    // prefix `g-`. The rest of it is not fixed, hence the lookups by `id`.
    QVERIFY(id.startsWith(u"g-"));
    QCOMPARE(init.value(1)[id][u"UserName"].toString(), QStringLiteral("Enzo Encoder 2"));
    QCOMPARE(init.value(1)[id][u"IsHost"].toBool(), false);
    QCOMPARE(m_meeting->presentIds(), (QStringList{"u-3", id}));
}

void tst_ScriptedMeeting::hostRightsComeFromAHostWebSessionNotTheFlag()
{
    // The meeting learns which web sessions belong to hosts. `s7` is one of them, while `s1` below
    // is not, though both peers send the same host flag.
    m_meeting->trustHostSession(QStringLiteral("s7"));
    Peer claimer, host;
    QVERIFY(join(claimer, QStringLiteral("Gus Guest"), QStringLiteral("meeting"), QStringLiteral("s1")));
    QVERIFY(claimer.waitFor("receiveInitMeetVars"));
    QCOMPARE(m_meeting->participant("u-2")[u"IsHost"].toBool(), false);
    QVERIFY(m_meeting->log().contains("host flag without a host session from u-2"));

    QVERIFY(join(host, QStringLiteral("Nora New"), QStringLiteral("meeting"), QStringLiteral("s7")));
    QVERIFY(host.waitFor("receiveInitMeetVars"));
    // Nora's id is not known beforehand, so it is read from her own initial data.
    const QString id = host.last("receiveInitMeetVars").value(4).toString();
    QCOMPARE(m_meeting->participant(id)[u"IsHost"].toBool(), true);
    QVERIFY(claimer.waitFor("receiveUserList", 1));
    const Value list = claimer.last("receiveUserList").value(0);
    // The list is in order of arrival, so the last entry is Nora.
    QCOMPARE(list.at(list.size() - 1)[u"host"].toBool(), true);
    // A host session also passes the waiting room.
    Peer wanda;
    QVERIFY(join(wanda, QStringLiteral("Wanda Waiting"), QStringLiteral("meeting"), QStringLiteral("s7")));
    QVERIFY(wanda.waitFor("receiveInitMeetVars"));
    QCOMPARE(wanda.count("waitForHost"), 0);
}

void tst_ScriptedMeeting::reservedMicrophoneNeedsAHostLoginBoundToTheOwnId()
{
    auto demo = demoMeeting();
    QVERIFY(demo);
    Peer guest;
    QVERIFY(join(guest, QStringLiteral("Gus Guest"), QStringLiteral("meeting-demo")));
    QVERIFY(guest.waitFor("receiveInitMeetVars"));
    const auto digest = [](const QString &id, const QString &password) {
        // The digest is the lower-case hex MD5 of `id:password`, for example of `u-2:hostpass`. As
        // the id is part of it, it cannot be used by another participant.
        return QString::fromLatin1(QCryptographicHash::hash((id + u':' + password).toLatin1(), QCryptographicHash::Md5).toHex());
    };
    QString refusal;
    guest.nc.call("setTransmittingAudio", rtmp::Responder{{}, [&](const Value &e) { refusal = e[u"description"].toString(); }}, {true});
    QVERIFY(QTest::qWaitFor([&] { return !refusal.isEmpty(); }, 5000));
    QVERIFY(demo->log().contains("refused setTransmittingAudio from u-2"));

    // A wrong password, another participant's id, an upper-case digest: refused.
    for (const QString &wrong : {digest("u-2", "nope"), digest("u-1", "hostpass"), digest("u-2", "hostpass").toUpper()})
        guest.nc.call("doMobileHostLogin", {"hana", wrong});
    // The connection keeps the order of the calls, so with three results in, all three wrong
    // digests have been judged. The right one below gives the fourth.
    QVERIFY(guest.waitFor("receiveMobileHostLoginResult", 3));
    for (const auto &c : guest.calls)
        if (c.first == u"receiveMobileHostLoginResult")
            QCOMPARE(c.second.value(0).toString(), QStringLiteral("Failed"));
    QCOMPARE(demo->participant("u-2")[u"IsHost"].toBool(), false);

    guest.nc.call("doMobileHostLogin", {"hana", digest("u-2", "hostpass")});
    QVERIFY(guest.waitFor("receiveMobileHostLoginResult", 4));
    QCOMPARE(guest.last("receiveMobileHostLoginResult").value(0).toString(), QStringLiteral("Success"));
    QCOMPARE(demo->participant("u-2")[u"IsHost"].toBool(), true);
    bool sent = false;
    guest.nc.call("setTransmittingAudio", rtmp::Responder{[&](const Value &) { sent = true; }, {}}, {true});
    QVERIFY(QTest::qWaitFor([&] { return sent; }, 5000));
    // The log still has just the refusal from before the login, so the second attempt was let
    // through and not merely answered.
    QCOMPARE(demo->log().filter("refused setTransmittingAudio").size(), 1);
}

void tst_ScriptedMeeting::chatComesBackToEveryoneUntilTheMeetingInformationWithdrawsIt()
{
    DemoRun run;
    QVERIFY(startDemo(run, QStringLiteral("Olly Other")));
    Peer &guest = run.guest;
    Peer &other = run.other;
    clk::VirtualClock &clock = run.clock;
    ScriptedMeeting *demo = run.meeting.get();
    guest.nc.call("sendChat", {Value::list({"_ALL_"}), "<b>Gus Guest:</b> hello\n"});
    QVERIFY(waitOn(clock, [&] { return guest.count("updateMessages") == 1 && other.count("updateMessages") == 1; }));
    QCOMPARE(guest.last("updateMessages").value(0).toString(), QStringLiteral("<b>Gus Guest:</b> hello\n"));

    // The demo withdraws the chat 4 s after the first line.
    clock.advance(3999);
    QTest::qWait(50);
    QCOMPARE(guest.count("receiveMeetingInfo"), 0);
    clock.advance(1);
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveMeetingInfo") == 1 && other.count("receiveMeetingInfo") == 1; }));
    const Value info = guest.last("receiveMeetingInfo").value(0);
    QCOMPARE(info[u"Meet_EnableChat"].toString(), QStringLiteral("0"));
    QCOMPARE(info[u"Meet_Name"].toString(), QStringLiteral("Quarterly review")); // the rest of the information stays

    guest.nc.call("sendChat", {Value::list({"_ALL_"}), "<b>Gus Guest:</b> anyone?\n"});
    // The refusal in the log shows that the line was handled, so the unchanged count at the other
    // guest is final.
    QVERIFY(waitOn(clock, [&] { return demo->log().contains("refused sendChat from u-2"); }));
    QCOMPARE(other.count("updateMessages"), 1);
}

void tst_ScriptedMeeting::recordingStartsAfterItsDelay()
{
    DemoRun run;
    QVERIFY(startDemo(run));
    Peer &guest = run.guest;
    clk::VirtualClock &clock = run.clock;
    ScriptedMeeting *demo = run.meeting.get();
    demo->startRecordingAfter(3);
    // The delay is announced at once, in seconds, and the recording status follows when it has
    // passed: 2999 ms are not enough, and one more makes the 3000.
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveRecordingDelay") == 1; }));
    QCOMPARE(guest.last("receiveRecordingDelay").value(0).toDouble(), 3.0);
    clock.advance(2999);
    QTest::qWait(50);
    QCOMPARE(guest.count("receiveRecordingStatus"), 0);
    clock.advance(1);
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveRecordingStatus") == 1; }));
    QCOMPARE(guest.last("receiveRecordingStatus").value(0).toBool(), true);

    // A guest without the recording right cannot start one.
    guest.nc.call("startRecording", QList<Value>{});
    QVERIFY(waitOn(clock, [&] { return demo->log().contains("refused startRecording from u-2"); }));
    // The single announcement is the one from the scripted start. The guest's refused request
    // added none.
    QCOMPARE(guest.count("receiveRecordingDelay"), 1);
}

void tst_ScriptedMeeting::demoEventsWaitForTheirCallsInOrder()
{
    DemoRun run;
    QVERIFY(startDemo(run));
    Peer &guest = run.guest;
    clk::VirtualClock &clock = run.clock;

    // A host login before the chat step is reached starts nothing.
    guest.nc.call("doMobileHostLogin", {"hana", "0123"});
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveMobileHostLoginResult") == 1; }));
    clock.advance(10000);
    QTest::qWait(50);
    // Ten seconds would cover both the 4 s of the chat step and the 3 s of the recording step, so
    // neither of them was started by the early login.
    QCOMPARE(guest.count("receiveRecordingDelay") + guest.count("receiveMeetingInfo"), 0);

    guest.nc.call("sendChat", {Value::list({"_ALL_"}), "<b>Gus Guest:</b> hi\n"});
    QVERIFY(waitOn(clock, [&] { return guest.count("updateMessages") == 1; }));
    clock.advance(4000);
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveMeetingInfo") == 1; }));
    // Now the next host login: the countdown 3 s later, then the recording.
    guest.nc.call("doMobileHostLogin", {"hana", "0123"});
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveMobileHostLoginResult") == 2; }));
    clock.advance(3000);
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveRecordingDelay") == 1; }));
    QCOMPARE(guest.last("receiveRecordingDelay").value(0).toDouble(), 3.0);
    // The countdown of 3 that was just announced runs out here.
    clock.advance(3000);
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveRecordingStatus") == 1; }));
    // And 20 s later the chat is back.
    clock.advance(20000);
    // The first meeting information withdrew the chat, and the second brings it back.
    QVERIFY(waitOn(clock, [&] { return guest.count("receiveMeetingInfo") == 2; }));
    QCOMPARE(guest.last("receiveMeetingInfo").value(0)[u"Meet_EnableChat"].toString(), QStringLiteral("1"));
}

void tst_ScriptedMeeting::endExhibitCarriesWhoStartedIt()
{
    Peer host, witness;
    QVERIFY(join(host, QStringLiteral("Dana Defense"), "depo"));
    QVERIFY(join(witness, QStringLiteral("Olga Opposing"), "depo"));
    QVERIFY(witness.waitFor("receiveInitMeetVars"));
    // Olga may exhibit; she claims Dana started it, the server knows better.
    witness.nc.call("sendUpdateMeetingState", {Value::list({Value::record({{"label", "Exhibit"}, {"data", "Start Exhibit"}}),
                                                            Value::record({{"label", "Exhibit_Controller"}, {"data", "d-1"}}),
                                                            Value::record({{"label", "Exhibit_Title"}, {"data", "Ex. 1"}})})});
    QVERIFY(host.waitFor("receiveUpdateMeetingState"));
    // Olga is `d-3`. The server puts the real sender in place of the `d-1` she sent, before it
    // passes the change on.
    QCOMPARE(host.last("receiveUpdateMeetingState").value(0)[u"Exhibit_Controller"].toString(), QStringLiteral("d-3"));
    host.nc.call("sendUpdateMeetingState", {Value::list({Value::record({{"label", "Exhibit"}, {"data", "End Exhibit"}})})});
    QVERIFY(witness.waitFor("receiveUpdateMeetingState", 2));
    const Value end = witness.last("receiveUpdateMeetingState").value(0);
    QCOMPARE(end[u"Exhibit"].toString(), QStringLiteral("End Exhibit"));
    // Dana sent just the end. The server adds the controller and the title it kept from the start,
    // so receivers can tell whose exhibit ended, and `RecState`, which is no part of it, stays
    // out.
    QCOMPARE(end[u"Exhibit_Controller"].toString(), QStringLiteral("d-3"));
    QCOMPARE(end[u"Exhibit_Title"].toString(), QStringLiteral("Ex. 1"));
    QVERIFY(!end.contains(u"RecState"));
}

void tst_ScriptedMeeting::transcriptHistoryOnlyWithTheRight()
{
    Peer witness, guest;
    QVERIFY(join(witness, QStringLiteral("Walt Witness"), "depo"));
    QVERIFY(join(guest, QStringLiteral("Somebody Else"), "depo"));
    QVERIFY(guest.waitFor("receiveInitMeetVars"));
    Value lines, refused;
    // One responder takes a result and the other an error, so the wait below ends only if the
    // witness was served and the guest refused.
    witness.nc.call("getDocData", rtmp::Responder{[&](const Value &v) { lines = v; }, {}}, {});
    guest.nc.call("getDocData", rtmp::Responder{{}, [&](const Value &e) { refused = e; }}, {});
    QVERIFY(QTest::qWaitFor([&] { return lines.isList() && !refused.isUndefined(); }, 5000));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1)[u"buffer"].toString(), QStringLiteral("A. Walt Witness."));

    m_depo->addLine(Value::record({{"buffer", "Q. And then?"}, {"xtime", 1200}}));
    // One line between 400 and 900 is exchanged for one new line, so the count stays at four:
    // three from the fixture and the one added above.
    m_depo->replaceLines(Value(400), 900.0, {Value::record({{"buffer", "A. Walter Witness."}, {"xtime", 400}})});
    // The replacement was sent after the new line, so once it has arrived `addLine` has arrived as
    // well.
    QVERIFY(witness.waitFor("bulkReplace"));
    QCOMPARE(witness.last("addLine").value(0)[u"buffer"].toString(), QStringLiteral("Q. And then?"));
    QCOMPARE(m_depo->transcript().size(), 4);
    QCOMPARE(m_depo->transcript().at(1)[u"buffer"].toString(), QStringLiteral("A. Walter Witness."));
}

void tst_ScriptedMeeting::recordedStreamPlays()
{
    Peer viewer;
    QVERIFY(join(viewer, QStringLiteral("Gus Guest")));
    rtmp::Stream stream(&viewer.nc);
    int video = 0;
    connect(&stream, &rtmp::Stream::videoTag, this, [&] { ++video; });
    stream.play(QStringLiteral("u-3-encoder"));
    // Three video tags are enough to show that the recording is running and not just announced.
    QVERIFY(QTest::qWaitFor([&] { return video >= 3; }, 10000));
}

void tst_ScriptedMeeting::transcriptFeedPlaysOnceSomeoneJoined()
{
    // The live deposition's feed, quicker.
    auto fixture = quickFeed(5, false);
    QVERIFY(fixture);
    QCOMPARE((*fixture)[u"application"].toString(), QStringLiteral("depo-live"));
    ScriptedMeeting live(m_server->addApplication("depo-live"), *fixture);
    // At 5 ms a step, 30 ms would be time for several steps if the feed did not wait for a
    // participant.
    QTest::qWait(30);
    QVERIFY(live.transcript().size() == 3); // nothing before the first participant

    Peer witness;
    QVERIFY(join(witness, QStringLiteral("Walt Witness"), "depo-live"));
    QVERIFY(witness.waitFor("bulkReplace"));
    // The deposition begins with three lines and the feed writes four more.
    QTRY_COMPARE(live.transcript().size(), 7);
    // Written out as a reporter does: no line withdrawn, the correction in its place.
    QCOMPARE(witness.count("addLine"), 4);
    QCOMPARE(witness.count("rmvLine"), 0);
    QCOMPARE(live.transcript().at(4)[u"buffer"].toString(), QStringLiteral("A. A dark blue car."));
    QCOMPARE(live.transcript().last()[u"buffer"].toString(), QStringLiteral("A. Across the street from the bank."));
    const auto *line = m_server->findApplication("depo-live")->sharedObject("stenoLine");
    QCOMPARE(line->slot("lnText").toString(), QString()); // the next line, not written yet
    // Seven lines are finished, so the live line, still empty, has number 8.
    QCOMPARE(line->slot("lnNumber").toInt(), 8);
}

void tst_ScriptedMeeting::loopedFeedWritesNewLinesEachRound()
{
    auto fixture = quickFeed(5, true);
    QVERIFY(fixture);
    ScriptedMeeting live(m_server->addApplication("depo-live"), *fixture);
    Peer witness;
    QVERIFY(join(witness, QStringLiteral("Walt Witness"), "depo-live"));
    // Three rounds of four lines after the three the deposition began with.
    QTRY_VERIFY_WITH_TIMEOUT(live.transcript().size() >= 15, 10000);
    // The feed goes on while the test looks, so the checks work on a copy of the first fifteen
    // lines, which are three to begin with and three rounds of four.
    const QList<Value> lines = live.transcript().mid(0, 15);
    QSet<QString> stamps;
    // Each line is compared with the one before, so the loop starts at the second and collects the
    // stamps of 14 lines. A round that repeated its old times would break the rising order or
    // leave fewer different stamps.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QVERIFY2(lines[i][u"xtime"].toDouble() > lines[i - 1][u"xtime"].toDouble(), qPrintable(QString::number(i)));
        QCOMPARE(lines[i][u"linenum"].toInt(), i + 1);
        stamps.insert(lines[i][u"timestamp"].toString());
    }
    QCOMPARE(stamps.size(), 14);
    // A round's correction replaces its own round's line, not the first round's.
    QCOMPARE(lines[4][u"buffer"].toString(), QStringLiteral("A. A dark blue car."));
    QCOMPARE(lines[8][u"buffer"].toString(), QStringLiteral("A. A dark blue car."));
    QCOMPARE(lines[12][u"buffer"].toString(), QStringLiteral("A. A dark blue car."));
}

// Paused before anyone joined, the feed waits; paused after a finished line
// it holds the live line; resumed, it plays the rest, nothing skipped or
// written twice.
void tst_ScriptedMeeting::pausedFeedHoldsAndGoesOnWhereItStood()
{
    qsizetype steps = 0;
    // With 100 ms between steps there is time to pause between two of them, which the 5 ms of the
    // other tests would hardly allow.
    auto fixture = quickFeed(100, false, &steps);
    QVERIFY(fixture);
    ScriptedMeeting live(m_server->addApplication("depo-live"), *fixture);
    TranscriptFeed *f = live.transcriptFeed();
    QVERIFY(f);
    f->pause();
    Peer witness;
    QVERIFY(join(witness, QStringLiteral("Walt Witness"), "depo-live"));
    // Two steps' worth of time passes with a participant present, so it is the pause that holds
    // the feed.
    QTest::qWait(200);
    QCOMPARE(f->stepsDone(), 0);

    f->resume();
    QVERIFY(QTest::qWaitFor([&] { return live.transcript().size() == 4; }, 5000)); // the first finished line
    f->pause();
    const int held = f->stepsDone();
    const auto *line = m_server->findApplication("depo-live")->sharedObject("stenoLine");
    // The line being written is remembered as well, since a held feed must not go on typing in it.
    const QString liveText = line->slot("lnText").toString();
    QTest::qWait(200);
    QCOMPARE(f->stepsDone(), held);
    QCOMPARE(live.transcript().size(), 4);
    QCOMPARE(line->slot("lnText").toString(), liveText);
    f->resume();
    f->resume(); // a second resume arms nothing more

    QTRY_COMPARE(f->stepsDone(), int(steps));
    // One more step's time: a timer armed twice by the second resume would show up as a step
    // beyond the last.
    QTest::qWait(100);
    QCOMPARE(f->stepsDone(), int(steps));
    QCOMPARE(live.transcript().size(), 7);
    // The transcript is complete on the server at once, but the calls to the witness travel over
    // the connection, so this count is waited for.
    QTRY_COMPARE(witness.count("addLine"), 4);
    QCOMPARE(live.transcript().at(4)[u"buffer"].toString(), QStringLiteral("A. A dark blue car."));
    QCOMPARE(live.transcript().last()[u"buffer"].toString(), QStringLiteral("A. Across the street from the bank."));
}

void tst_ScriptedMeeting::brokenFixturesAreNamed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("says");
    // The three rows fail at different stages: text that ends too early is a syntax error with its
    // offset, an array is valid JSON of the wrong kind, and 1.5 is no value for an `int`.
    QTest::addRow("not JSON") << QByteArray("{\"object\": [") << "at offset";
    QTest::addRow("not a record") << QByteArray("{\"array\": []}") << "not an object record";
    QTest::addRow("a bad AMF form") << QByteArray("{\"object\": [[\"users\", {\"int\": 1.5}]]}") << "fixture";
}

void tst_ScriptedMeeting::brokenFixturesAreNamed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QFile f(dir.filePath("broken.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    auto fixture = ScriptedMeeting::loadFixture(f.fileName());
    QVERIFY(!fixture);
    // The message has to give both the cause and the file, so that whoever wrote the fixture can
    // find the mistake.
    QVERIFY2(fixture.error().contains(says) && fixture.error().contains("broken.json"), qPrintable(fixture.error()));
}

QTEST_GUILESS_MAIN(tst_ScriptedMeeting)
#include "tst_ScriptedMeeting.moc"
