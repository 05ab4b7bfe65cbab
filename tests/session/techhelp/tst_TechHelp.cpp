// The tech-support chat connection against the test media server's support
// desk on loopback, on virtual time: the guest's connect object, lines both
// ways with their times and escapes, the status texts, the typing slots and
// their 3000 ms timer, the technician's help request through the carrier to
// a meeting application, the carrier's connect object and its close after
// 2000 ms, and the addresses the meeting's rules refuse.
#include "MediaServer.h"
#include "ServerClient.h"
#include "ServerSharedObject.h"
#include "SupportDesk.h"
#include "TestCertificate.h"
#include "rtmp/ConnectionSettings.h"
#include "clock/Clock.h"
#include "rtmp/Connection.h"
#include "rtmp/MethodTable.h"
#include "session/techhelp/Ninja.h"
#include "session/techhelp/SupportAddressRule.h"
#include "session/techhelp/TechHelp.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>
#include <memory>

using mediaserver::MediaServer;
using mediaserver::ServerClient;
using mediaserver::SupportDesk;
using session::Ninja;
using session::SupportAddressRule;
using session::TechHelp;

namespace {
// Every event of every TechHelp, in order, with the instance that raised it.
struct Heard : QObject {
    // The pointer is only an identity to compare with; it is never dereferenced, so an entry may
    // outlive the object it names.
    QList<std::pair<const TechHelp *, QString>> events;
    // One dispatcher serves all instances, so a single listener per type hears both sides of a
    // chat. Each test that uses this recorder creates it before the connection it watches, since
    // an event raised earlier would be missing from the list. Passing this as the listener's
    // object ties the registration to the recorder.
    Heard()
    {
        for (const QString &type : {TechHelp::CHAT_STATUS_CHANGE, TechHelp::CONNECTION_ACCEPTED, TechHelp::CONNECTION_CLOSED,
                                    TechHelp::CONNECTION_FAILED, TechHelp::CONNECTION_REJECTED, TechHelp::GUEST_DISCONNECTED,
                                    TechHelp::HELP_REQUEST_ACCEPTED, TechHelp::HELP_REQUEST_DENIED, TechHelp::HELP_REQUEST_MISSED,
                                    TechHelp::HELP_REQUEST_NO_USER, TechHelp::MESSAGE_RECEIVED, TechHelp::TECH_DISCONNECTED})
            TechHelp::eventDispatcher().addEventListener(type, this, [this](const session::SessionEvent &e) {
                // The instance has to be read here, while the event is being delivered, because
                // the recorded type alone does not tell two connections apart.
                events.append({TechHelp::announcing(), e.type()});
            });
    }
    QStringList of(const TechHelp *t) const
    {
        QStringList out;
        for (const auto &[who, type] : events)
            if (who == t)
                out << type;
        return out;
    }
};

// The dot does not match a line break and the pattern is anchored at both ends, so a match on a
// whole chat log also proves that it holds one line. For "(3:07 PM) <b>Tess Tech:</b> hi" the
// capture is "<b>Tess Tech:</b> hi".
const QRegularExpression kLogLine(QStringLiteral("^\\(\\d{1,2}:\\d\\d [AP]M\\) (.*)$"));
} // namespace

// Two kinds of time run side by side here. Network traffic needs real time and a running event
// loop, which the QTRY macros and qWait give it, while the timers under test move only when a test
// advances the virtual clock. Each test function and each data row gets its own clock, server and
// desk from init().
class TestTechHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<clk::VirtualClock> m_clock;
    std::unique_ptr<MediaServer> m_server;
    // The desk works on an application that belongs to the server, so it has to be destroyed
    // before the server.
    std::unique_ptr<SupportDesk> m_desk;

    QString deskUrl() const { return m_server->url(QStringLiteral("rtmp"), QStringLiteral("support")); }
    // Constructing the object is what starts the connection; no test makes a separate connect
    // call. The arguments left out here, a number and a meeting address, are the ones the
    // technician's object is given.
    std::unique_ptr<TechHelp> guest(const QString &name = QStringLiteral("Walt Witness"))
    {
        return std::make_unique<TechHelp>(deskUrl(), name, QStringLiteral("d-2"));
    }
    // Looks through the recorded history, so an acceptance that came before this call counts too.
    // It gives up after 10 seconds of real time and returns false, which the callers turn into a
    // failure with QVERIFY.
    bool accepted(Heard &heard, const TechHelp &t)
    {
        return QTest::qWaitFor([&] { return heard.of(&t).contains(TechHelp::CONNECTION_ACCEPTED); }, 10000);
    }
    // Callers must be ready for null: typingSlots() waits for the object and its first subscriber
    // before it reads a slot.
    mediaserver::ServerSharedObject *statusLog() const { return m_desk->application().sharedObject(SupportDesk::kStatusLog); }

private slots:
    // The order matters. The clock is installed first so that timers set by anything created later
    // run on virtual time, and the server listens before the desk is built because the desk is
    // given an address asked from the server.
    void init()
    {
        m_clock = std::make_unique<clk::VirtualClock>();
        clk::Clock::install(m_clock.get());
        m_server = std::make_unique<MediaServer>();
        QVERIFY(m_server->listen());
        m_desk = std::make_unique<SupportDesk>(m_server->addApplication(QStringLiteral("support")), deskUrl());
    }
    // Tears down in the reverse order of init(). The clock is uninstalled before it is destroyed,
    // so that nothing can reach a dead clock through the global pointer, and it stays in place
    // while the desk and the server go.
    void cleanup()
    {
        m_desk.reset();
        m_server.reset();
        clk::Clock::install(nullptr);
        m_clock.reset();
    }

    void guestChatsWithTheTechnician()
    {
        Heard heard;
        auto walt = guest();
        QVERIFY(accepted(heard, *walt));
        QCOMPARE(walt->state(), TechHelp::State::Connected);
        // A guest's connect object holds only its name.
        ServerClient *seen = m_desk->guest(QStringLiteral("Walt Witness"));
        QVERIFY(seen);
        const amf::Value connect = seen->connectCommand().args.value(0);
        QCOMPARE(connect.members().size(), 1);
        QCOMPARE(connect[u"userName"].toString(), QStringLiteral("Walt Witness"));

        walt->sendHelpRequestResponse(true);
        QTRY_VERIFY(m_desk->log().contains(QStringLiteral("accept Walt Witness true")));
        m_desk->techSays(QStringLiteral("hello <i>there</i>"));
        QTRY_COMPARE(heard.of(walt.get()).count(TechHelp::MESSAGE_RECEIVED), 1);
        QRegularExpressionMatch m = kLogLine.match(walt->chatLog());
        QVERIFY2(m.hasMatch(), qPrintable(walt->chatLog()));
        QCOMPARE(m.captured(1), QStringLiteral("<b>Tess Tech:</b> hello <i>there</i>")); // as it came

        // A sent line goes out escaped and reaches the log only from the desk.
        walt->sendMessage(QStringLiteral("a<b: c"));
        // No event has been processed since the send, so a local echo would already show here as a
        // second line, and lines are separated by a line break.
        QVERIFY(!walt->chatLog().contains(u'\n'));
        QTRY_VERIFY(m_desk->log().contains(QStringLiteral("message Walt Witness a&lt;b&#58; c")));
        QTRY_COMPARE(heard.of(walt.get()).count(TechHelp::MESSAGE_RECEIVED), 2);
        const QStringList lines = walt->chatLog().split(u'\n');
        QCOMPARE(lines.size(), 2);
        // The typed "a<b: c" has its "<" turned into "&lt;" and its ":" into "&#58;", and the log
        // keeps these escapes. The technician's line above kept its markup, so escaping belongs to
        // sending and not to receiving.
        QCOMPARE(kLogLine.match(lines[1]).captured(1), QStringLiteral("<b>Walt Witness:</b> a&lt;b&#58; c"));
        QCOMPARE(walt->newestLine(), lines[1]);
        walt->sendMessage(QString()); // nothing to send
        // A later mask applies to later lines.
        walt->setTimeMask(QStringLiteral("HH:NN:SS"));
        m_desk->techSays(QStringLiteral("bye"));
        // With this mask the hour, minute and second have two digits each and AM or PM is gone, as
        // in "(09:05:07) <b>Tess Tech:</b> bye". Only the newest line is checked, since the
        // earlier ones keep the stamp they got on arrival.
        QTRY_VERIFY(QRegularExpression(QStringLiteral("^\\(\\d\\d:\\d\\d:\\d\\d\\) <b>Tess Tech:</b> bye$")).match(walt->newestLine()).hasMatch());

        // The technician leaves; the guest disconnects and the desk sees it.
        m_desk->techLeaves();
        QTRY_VERIFY(heard.of(walt.get()).contains(TechHelp::TECH_DISCONNECTED));
        walt->disconnect();
        QTRY_VERIFY(heard.of(walt.get()).contains(TechHelp::CONNECTION_CLOSED));
        QTRY_VERIFY(m_desk->log().contains(QStringLiteral("disconnect guest Walt Witness")));
        walt->sendMessage(QStringLiteral("too late")); // not connected: nothing
        walt->sendHelpRequestResponse(false);
        // Something that must not happen cannot be waited for, so a stray call gets 50 ms of real
        // time to reach the desk. The earlier answer was true, which is why looking for "false" in
        // the log is enough to tell the two apart.
        QTest::qWait(50);
        QVERIFY(!m_desk->log().contains(QStringLiteral("accept Walt Witness false")));
    }

    void statusTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("event");
        QTest::addRow("guest left") << "Guest has disconnected." << TechHelp::GUEST_DISCONNECTED;
        QTest::addRow("accepted") << "Accepted." << TechHelp::HELP_REQUEST_ACCEPTED;
        QTest::addRow("denied") << "Denied." << TechHelp::HELP_REQUEST_DENIED;
        QTest::addRow("timed out") << "Timed out." << TechHelp::HELP_REQUEST_MISSED;
        QTest::addRow("no client") << "Client not found." << TechHelp::HELP_REQUEST_NO_USER;
        QTest::addRow("tech left") << "Tech has disconnected." << TechHelp::TECH_DISCONNECTED;
        // An empty event name means that the text must raise none of the status events. These
        // three rows pin down that the match is exact: the full stop, the capital letter and the
        // absence of markup all count.
        QTest::addRow("without its full stop") << "Tech has disconnected" << QString();
        QTest::addRow("another case") << "accepted." << QString();
        QTest::addRow("markup") << "<b>Accepted.</b>" << QString();
    }
    void statusTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, event);
        Heard heard;
        auto walt = guest();
        QVERIFY(accepted(heard, *walt));
        m_desk->sendStatus(text);
        m_desk->techSays(QStringLiteral("after")); // a marker that the status came first
        QTRY_VERIFY(heard.of(walt.get()).contains(TechHelp::MESSAGE_RECEIVED));
        QStringList expected{TechHelp::CONNECTION_ACCEPTED};
        if (!event.isEmpty())
            expected << event;
        expected << TechHelp::MESSAGE_RECEIVED;
        QStringList got = heard.of(walt.get());
        // Changes of the typing status are a separate matter and may fall anywhere in the
        // sequence, so they are taken out before the exact comparison. What remains must be the
        // acceptance, the expected event if there is one, and the marker line, in that order.
        got.removeAll(TechHelp::CHAT_STATUS_CHANGE);
        QCOMPARE(got, expected);
    }

    void typingSlots()
    {
        Heard heard;
        auto walt = guest();
        QVERIFY(accepted(heard, *walt));
        // The typing text travels through a shared object, so the test first makes sure that the
        // guest has subscribed to it at the server.
        QTRY_VERIFY(statusLog() && statusLog()->subscriberCount() == 1);
        // The own slot: typing, then entered text 3000 ms after the last typing.
        walt->setIsTyping(true);
        QTRY_COMPARE(statusLog()->slot(QStringLiteral("Walt Witness")).toString(), QStringLiteral("Walt Witness is typing..."));
        m_clock->advance(2999);
        // Virtual time stands still during this wait. It only gives a change made too early, at
        // 2999 ms, the chance to reach the server and fail the next comparison; the single
        // millisecond after it completes the 3000.
        QTest::qWait(50);
        QCOMPARE(statusLog()->slot(QStringLiteral("Walt Witness")).toString(), QStringLiteral("Walt Witness is typing..."));
        m_clock->advance(1);
        QTRY_COMPARE(statusLog()->slot(QStringLiteral("Walt Witness")).toString(), QStringLiteral("Walt Witness has entered text..."));
        QCOMPARE(walt->ownStatus(), QStringLiteral("Walt Witness has entered text..."));
        walt->setIsTyping(false);
        QTRY_COMPARE(statusLog()->slot(QStringLiteral("Walt Witness")).toString(), QString());

        // Another participant's slot becomes the current status; the empty text too.
        m_desk->setTechTyping(QStringLiteral("Tess Tech is typing..."));
        QTRY_COMPARE(walt->currentChatStatus(), QStringLiteral("Tess Tech is typing..."));
        // Counted from here instead of from zero, so the checks below do not depend on how many
        // changes were announced while joining. Clearing the technician's text must add exactly
        // one, and the server's write to the guest's own slot must add none.
        const int changes = int(heard.of(walt.get()).count(TechHelp::CHAT_STATUS_CHANGE));
        m_desk->setTechTyping(QString());
        QTRY_COMPARE(heard.of(walt.get()).count(TechHelp::CHAT_STATUS_CHANGE), changes + 1);
        QCOMPARE(walt->currentChatStatus(), QString());
        // A change of the own slot (here by the server) announces nothing.
        statusLog()->setSlot(QStringLiteral("Walt Witness"), QStringLiteral("Walt Witness is typing..."));
        // The arrival of this line is taken as the sign that the slot change before it has been
        // delivered, which lets the test check for silence without a fixed wait.
        m_desk->techSays(QStringLiteral("marker"));
        QTRY_VERIFY(heard.of(walt.get()).contains(TechHelp::MESSAGE_RECEIVED));
        QCOMPARE(heard.of(walt.get()).count(TechHelp::CHAT_STATUS_CHANGE), changes + 1);
        QCOMPARE(walt->currentChatStatus(), QString());
    }

    void technicianAsksTheGuestsMeetingThroughTheCarrier()
    {
        // The guest's meeting application: the guest connects under its user id.
        mediaserver::ServerApplication &meeting = m_server->addApplication(QStringLiteral("depo/7"));
        // The user id set here is how a call meant for "d-2" finds the guest's client in this
        // application. The technician's object below is given the same id as its third argument.
        meeting.setConnectPolicy([](ServerClient &c, const rtmp::Command &connect) {
            c.setUserId(connect.args.value(0)[u"UserName"].toString());
            return mediaserver::ConnectDecision::accepted();
        });
        // Filled in the order of connecting: the guest's own connection is first and the carrier's
        // second, which the checks on the size and on the last entry rely on.
        QList<rtmp::Command> connects;
        QObject::connect(&meeting, &mediaserver::ServerApplication::clientConnected, this,
                         [&connects](ServerClient *c) { connects << c->connectCommand(); });
        rtmp::Connection guestMeeting;
        rtmp::MethodTable guestCalls;
        QList<amf::Value> begun;
        guestCalls.on(QStringLiteral("beginTechHelpSession"), [&begun](const QList<amf::Value> &a) {
            begun << a.value(0);
            return amf::Value();
        });
        // The method table is attached before connecting, so the guest can answer a call as soon
        // as the connection is open.
        guestMeeting.setClient(&guestCalls);
        const QString meetingUrl = m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo/7"));
        guestMeeting.connect(meetingUrl, {amf::Value::record({{"UserName", "d-2"}})});
        QTRY_VERIFY(guestMeeting.isConnected());

        Heard heard;
        bool carrierFirst = false;
        std::unique_ptr<TechHelp> tess;
        // The lambda holds tess by reference while it is still null. That works because acceptance
        // needs a reply from the desk and so arrives only after the assignment below. The carrier
        // is looked for as a child object at the moment of the announcement; a check made later
        // could not prove the order.
        TechHelp::eventDispatcher().addEventListener(TechHelp::CONNECTION_ACCEPTED, &heard, [&](const session::SessionEvent &) {
            if (TechHelp::announcing() == tess.get())
                carrierFirst = tess->findChild<Ninja *>() != nullptr;
        });
        // The number 42 comes back as CU_ID in the connect object, and the meeting address is
        // where the carrier goes to reach the guest.
        tess = std::make_unique<TechHelp>(deskUrl(), QStringLiteral("Tess"), QStringLiteral("d-2"), 42, meetingUrl);
        QVERIFY(tess->isTech());
        QVERIFY(accepted(heard, *tess));
        QVERIFY(carrierFirst); // the help request was on its way before the announcement
        // The technician is the desk's only client at this point, so the first one is hers; the
        // guest joins the desk further down.
        const amf::Value techConnect = m_desk->application().clients().first()->connectCommand().args.value(0);
        QCOMPARE(techConnect[u"CU_ID"].toDouble(), 42.0);
        QCOMPARE(techConnect[u"userName"].toString(), QStringLiteral("Tess"));

        // The carrier's call reaches the guest's client; its connect object is the carrier's.
        QTRY_COMPARE(begun.size(), 1);
        // The guest's client gets a single argument, a list of two items: the support address to
        // connect to and the technician's name.
        QCOMPARE(begun.first().items(), (QList<amf::Value>{deskUrl(), "Tess"}));
        QCOMPARE(connects.size(), 2);
        const amf::Value carrier = connects.last().args.value(0);
        // The meeting's id is what follows the last slash of the address, so "depo/7" gives "7".
        // carrierEdges() covers an address with nothing after that slash.
        QCOMPARE(carrier[u"MeetID"].toString(), QStringLiteral("7"));
        for (const char *key : {"CarrierOnly", "IsHost", "invisible"})
            QVERIFY2(carrier[key].toBool(), key);
        // It closes 2000 ms after the call, not before.
        QCOMPARE(meeting.clients().size(), 2);
        // The call has already reached the guest, so the closing timer is counting. At 1999 ms
        // both clients must still be there, and one more millisecond leaves only the guest.
        m_clock->advance(1999);
        QTest::qWait(100);
        QCOMPARE(meeting.clients().size(), 2);
        m_clock->advance(1);
        QTRY_COMPARE(meeting.clients().size(), 1);

        // Two connections at once: the guest's answers reach the technician.
        auto walt = guest(QStringLiteral("Walt Witness"));
        // Both connections report to the same recorder, and the lookup by instance keeps the
        // guest's acceptance apart from the technician's earlier one.
        QVERIFY(accepted(heard, *walt));
        walt->sendHelpRequestResponse(true);
        QTRY_VERIFY(heard.of(tess.get()).contains(TechHelp::HELP_REQUEST_ACCEPTED));
        tess->sendMessage(QStringLiteral("Hi Walt"));
        QTRY_VERIFY(walt->newestLine().endsWith(QStringLiteral("<b>Tess:</b> Hi Walt")));
        QVERIFY(tess->newestLine().endsWith(QStringLiteral("<b>Tess:</b> Hi Walt")));
        walt.reset(); // dropping the object ends its connection
        QTRY_VERIFY(heard.of(tess.get()).contains(TechHelp::GUEST_DISCONNECTED));
    }

    void carrierEdges()
    {
        // An address ending in "/" gives an empty MeetID.
        QCOMPARE(Ninja(QStringLiteral("rtmp://127.0.0.1/depo/")).connectObject()[u"MeetID"].toString(), QString());
        // No command: nothing happens.
        Ninja idle(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        idle.execute(QString());
        QCOMPARE(idle.state(), Ninja::State::Idle);
        // A call with a responder gets its answer; a refused carrier makes no call and sets no timer.
        mediaserver::ServerApplication &meeting = m_server->addApplication(QStringLiteral("depo"));
        meeting.answer(QStringLiteral("alertHostCount"), amf::Value(3));
        // The server has only "depo" registered here, yet "depo/9" is answered by it, so the part
        // after the application's name does not need an application of its own.
        Ninja asks(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo/9")));
        amf::Value answer;
        asks.setHandlers([&answer](const amf::Value &v) { answer = v; });
        asks.execute(QStringLiteral("alertHostCount"), {QStringLiteral("x")});
        QTRY_COMPARE(answer.toDouble(), 3.0);
        QVERIFY(asks.isReady());
        // The refusal is switched on after the answered call, and the next carrier is pointed at
        // the desk instead of the meeting, so it meets the refusal while the first carrier stays
        // connected.
        m_desk->setRejectGuests(true, QStringLiteral("closed"));
        Ninja refused(deskUrl());
        refused.execute(QStringLiteral("sendMessage"), {QStringLiteral("x")});
        QTRY_COMPARE(refused.state(), Ninja::State::Done);
        QVERIFY(!refused.isReady());
        // Virtual time has not moved in this test, so the answered carrier's 2000 ms close is
        // still waiting. The idle carrier and the refused one must add nothing to the count.
        QCOMPARE(m_clock->pendingCount(), 1); // only the answered carrier's close
    }

    void rejectedAndFailedConnections()
    {
        Heard heard;
        m_desk->setRejectGuests(true, QStringLiteral("No technician"));
        auto refused = guest();
        QTRY_VERIFY(heard.of(refused.get()).contains(TechHelp::CONNECTION_REJECTED));
        QCOMPARE(refused->state(), TechHelp::State::Closed);
        // No support application at that port.
        QTcpServer closed;
        // Listening for a moment and closing again yields a port number on which nothing answers.
        // The address is therefore well formed, and the failure comes from connecting and not from
        // parsing.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        TechHelp gone(QStringLiteral("rtmp://127.0.0.1:%1/support").arg(port), QStringLiteral("Walt"), QStringLiteral("d-2"));
        QTRY_VERIFY_WITH_TIMEOUT(heard.of(&gone).contains(TechHelp::CONNECTION_FAILED), 10000);
    }

    // The support connection verifies TLS as the meeting's does: an
    // authority it does not trust fails it, the trusted one lets it in.
    void tlsIsVerified()
    {
        const auto cert = testcert::TestCertificate::make();
        QVERIFY(cert.ok());
        QVERIFY(m_server->listenTls(cert->server, cert->serverKey));
        const QString address = m_server->url(QStringLiteral("rtmps"), QStringLiteral("support"));
        // Makes sure that the test really runs over TLS; a plain address would be accepted without
        // any certificate being looked at.
        QVERIFY(address.startsWith(u"rtmps://"));
        Heard heard;
        TechHelp untrusted(address, QStringLiteral("Walt"), QStringLiteral("d-2"));
        QTRY_VERIFY_WITH_TIMEOUT(heard.of(&untrusted).contains(TechHelp::CONNECTION_FAILED), 10000);
        QVERIFY(!heard.of(&untrusted).contains(TechHelp::CONNECTION_ACCEPTED));
        // These defaults are shared by the whole process, so the old list is kept and put back at
        // once. The trusted connection is accepted although the authority is gone again by then,
        // so the settings have to be taken while the object is constructed. No check that could
        // return early stands between the change and the restoring.
        const QList<QSslCertificate> before = rtmp::ConnectionSettings::defaults().extraCaCertificates;
        rtmp::ConnectionSettings::defaults().extraCaCertificates = {cert->authority};
        TechHelp trusted(address, QStringLiteral("Walt"), QStringLiteral("d-2"));
        rtmp::ConnectionSettings::defaults().extraCaCertificates = before;
        QVERIFY(accepted(heard, trusted));
        // Confirms at the server's end that the accepted guest came in over TLS and not through
        // the plain listener that init() opened.
        QCOMPARE(m_desk->guest(QStringLiteral("Walt"))->transport(), QStringLiteral("rtmps"));
    }

    void meetingRulesForTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("meetingProtocol");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("the meeting's host") << "rtmp://ms.example.net/support/1" << false << "rtmp" << true;
        // Two rules in one row: host names are compared without regard to case, and the meeting's
        // own host may use a weaker protocol than the meeting as long as encryption is not
        // required.
        QTest::addRow("the meeting's host, any case") << "rtmpt://MS.example.net/support" << false << "rtmps" << true;
        QTest::addRow("the edge host") << "rtmp://edge.example.net/support" << false << "rtmp" << true;
        // A host outside the meeting's list is accepted only on the strength of its protocol:
        // rtmps passes here because the meeting uses it too, and the next row fails with plain
        // rtmp.
        QTest::addRow("another host, the meeting's protocol") << "rtmps://help.example.org/support" << false << "rtmps" << true;
        QTest::addRow("another host, a weaker protocol") << "rtmp://help.example.org/support" << false << "rtmps" << false;
        // Required encryption overrides the favour shown to the meeting's own host: of the three
        // protocols tried on it, only rtmps passes.
        QTest::addRow("encryption required, plain") << "rtmp://ms.example.net/support" << true << "rtmps" << false;
        QTest::addRow("encryption required, tunnel") << "rtmpt://ms.example.net/support" << true << "rtmps" << false;
        QTest::addRow("encryption required, tls") << "rtmps://ms.example.net/support" << true << "rtmps" << true;
        QTest::addRow("not a media-server address") << "https://ms.example.net/support" << false << "rtmp" << false;
        QTest::addRow("a file") << "file:///etc/passwd" << false << "rtmp" << false;
        QTest::addRow("empty") << "" << false << "rtmp" << false;
    }
    void meetingRulesForTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, encrypted);
        QFETCH(QString, meetingProtocol);
        QFETCH(bool, allowed);
        SupportAddressRule rule{{QStringLiteral("ms.example.net"), QStringLiteral("edge.example.net")}, meetingProtocol, encrypted};
        const QString why = rule.check(address);
        // The check returns the reason for a refusal, and an empty text means allowed. Comparing
        // both sides as booleans covers the allowed and the refused rows alike, and the reason is
        // printed when an address is refused against expectation.
        QVERIFY2(why.isEmpty() == allowed, qPrintable(why));
    }

    void aRefusedAddressFailsWithoutConnecting()
    {
        Heard heard;
        // The host is on the list, so the refusal comes only from the required encryption, which
        // the desk's plain rtmp address does not meet.
        SupportAddressRule rule{{QStringLiteral("127.0.0.1")}, QStringLiteral("rtmps"), true};
        TechHelp t(deskUrl(), QStringLiteral("Walt"), QStringLiteral("d-2"), 0, {}, rule);
        QVERIFY(heard.of(&t).isEmpty()); // announced on a later turn
        // The failure waits on the virtual clock, so it is delivered by this call and not by the
        // event loop. The caller thus has time to attach listeners after constructing the object.
        m_clock->runDue();
        QCOMPARE(heard.of(&t), QStringList{TechHelp::CONNECTION_FAILED});
        // Leaves real time for a connection attempt to show up in the desk's log, which has to
        // stay empty.
        QTest::qWait(100);
        QVERIFY(m_desk->log().isEmpty());
    }
};

// No widgets are used, so the test runs without a display; the core application still supplies the
// event loop that the sockets need.
QTEST_GUILESS_MAIN(TestTechHelp)
#include "tst_TechHelp.moc"
