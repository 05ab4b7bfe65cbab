// The test gateway's standard meetings, called through the client's own
// remoting layer on loopback: each client keeps its own web session (cookie).
#include "StandardFixtures.h"
#include "remoting/RemotingClient.h"

#include <QtTest>

using namespace testgateway;
using amf::Value;

namespace {

// Two callers are two web sessions, which the host login test relies on. Members are filled in
// order, so `Caller c{{}, address}` leaves the client at its default and sets the gateway.
struct Caller {
    remoting::RemotingClient client;
    QString gateway;

    remoting::RemotingReply call(const QString &service, const QString &method, const QList<Value> &args)
    {
        remoting::RemotingCall c;
        c.gateway = gateway;
        c.service = service;
        c.method = method;
        c.arguments = args;
        // The optional tells "no answer yet" apart from a fault, which is an answer too. The wait
        // runs the event loop, on which both the client and the gateway work.
        std::optional<remoting::RemotingReply> reply;
        client.call(c, [&](const remoting::RemotingReply &r) { reply = r; });
        if (!QTest::qWaitFor([&] { return reply.has_value(); }, 10000))
            return {};
        return *reply;
    }
    // Folds a fault into the returned text, so that a test can compare one string for either
    // outcome: a fault "no such meeting" reads `fault: no such meeting`.
    QString text(const QString &service, const QString &method, const QList<Value> &args = {})
    {
        const remoting::RemotingReply r = call(service, method, args);
        return r.ok ? r.result.toString() : QStringLiteral("fault: ") + r.fault.faultString;
    }
};

// Everything but the audio restriction keeps its default. The tests below find this meeting under
// id 4242 at acme.example with the name "Quarterly review".
StandardMeeting open4242()
{
    StandardMeeting m;
    m.restrictAudioToHost = true;
    return m;
}

} // namespace

class tst_StandardFixtures : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // A new gateway for each test and row means that no web session carries over.
        // `m_hostSessions` is not cleared here, so a successful login in another test would upset
        // the `isEmpty` check in the host login test.
        m_gateway = std::make_unique<TestGateway>();
        QVERIFY(m_gateway->listenLoopback());
        StandardMeeting listed;
        listed.meetingId = 77;
        listed.name = QStringLiteral("Open house");
        listed.listed = true;
        StandardMeeting reg;
        reg.meetingId = 5150;
        reg.name = QStringLiteral("Members only");
        reg.security = QStringLiteral("reg");
        reg.requireRegPass = true;
        // The third field is the answer a registrant gets in place of the success text once the
        // password matches. Ann has none and is let in.
        reg.registrants = {{"ann@acme.example", "pw1"},
                           {"bob@acme.example", "pw2", "User has not paid."},
                           {"cy@acme.example", "pw3", "User unconfirmed."}};
        // The name stays at its default, which is why the search in other.example also expects
        // "Quarterly review".
        StandardMeeting elsewhere;
        elsewhere.meetingId = 9;
        elsewhere.accountDomain = QStringLiteral("other.example");
        m_meetings = {open4242(), listed, reg, elsewhere};
        StandardFixtures::scriptSearch(*m_gateway, m_meetings);
        // The callback receives the web session of a successful host login, and the login test
        // reads the collected ids.
        StandardFixtures::scriptGateway(*m_gateway, StandardAccount(), m_meetings,
                                        [this](const QString &session) { m_hostSessions << session; });
    }

    void searchFindsTheMeetingAndTheListedOnes_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("meeting");
        QTest::addColumn<QStringList>("names");
        // The result keeps the order of `m_meetings`, not that of relevance: a search for 5150
        // lists "Open house" (77) first because it was added before "Members only".
        QTest::addRow("the id and the listed one") << "acme.example" << "4242" << QStringList{"Quarterly review", "Open house"};
        QTest::addRow("domain in other case") << "ACME.example" << "5150" << QStringList{"Open house", "Members only"};
        QTest::addRow("unknown id: the listed one") << "acme.example" << "1" << QStringList{"Open house"};
        QTest::addRow("another domain") << "other.example" << "9" << QStringList{"Quarterly review"};
        QTest::addRow("no such domain") << "nowhere.example" << "4242" << QStringList{};
    }
    void searchFindsTheMeetingAndTheListedOnes()
    {
        QFETCH(QString, domain);
        QFETCH(QString, meeting);
        QFETCH(QStringList, names);
        Caller c{{}, m_gateway->address()};
        const remoting::RemotingReply r = c.call("meeting.Main", "appFindMeetingsByDomain", {domain, meeting});
        QVERIFY2(r.ok, qPrintable(r.fault.faultString));
        // An unknown domain also has to give a list, an empty one, and not a fault. The loop below
        // would pass over a missing list without noticing.
        QVERIFY(r.result.isList());
        QStringList got;
        for (const Value &row : r.result.items()) {
            got << row[u"Meet_Name"].toString();
            QCOMPARE(row[u"Acc_Domain"].toString().toLower(), domain.toLower());
        }
        QCOMPARE(got, names);
    }

    void registrantAnswers_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("answer");
        QTest::addRow("registered") << "ann@acme.example" << "pw1" << "Success. Record updated.";
        QTest::addRow("e-mail in other case") << "ANN@acme.example" << "pw1" << "Success. Record updated.";
        // `pw2` is Bob's password, so the row also shows that a password counts only together with
        // its own e-mail address.
        QTest::addRow("wrong password") << "ann@acme.example" << "pw2" << "Password is incorrect.";
        QTest::addRow("not paid") << "bob@acme.example" << "pw2" << "User has not paid.";
        QTest::addRow("unconfirmed") << "cy@acme.example" << "pw3" << "User unconfirmed.";
        QTest::addRow("unknown") << "dee@acme.example" << "pw1" << "No registration record found.";
    }
    void registrantAnswers()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, answer);
        Caller c{{}, m_gateway->address()};
        QCOMPARE(c.text("meeting.Registration", "registrantAttend", {5150, email, password}), answer);
    }

    void hostLoginHoldsOnlyForTheSessionThatAskedForItsId()
    {
        Caller host{{}, m_gateway->address()};
        Caller other{{}, m_gateway->address()};
        QCOMPARE(host.text("meeting.Main", "authLevel"), QStringLiteral("guest"));
        const QString session = host.text("meeting.Main", "getSessionID");
        QVERIFY2(!session.isEmpty() && !session.startsWith(u"fault"), qPrintable(session));
        QCOMPARE(host.text("meeting.Main", "getSessionID"), session); // the same session on later calls
        // The digest is made from the session id and the password, so it is worth nothing in
        // another session. The login below sends it in place of the password.
        const QString digest = StandardFixtures::digest(session, "hostpass");
        QCOMPARE(digest.size(), 32);
        QCOMPARE(digest, digest.toLower());

        // Another session cannot use the digest; a wrong password or user fails.
        QVERIFY(other.text("meeting.Main", "getSessionID") != session);
        QCOMPARE(other.text("meeting.Main", "doLogin", {"acme.example", "hana", digest, "host"}), QStringLiteral("Failed"));
        QCOMPARE(host.text("meeting.Main", "doLogin", {"acme.example", "hana", StandardFixtures::digest(session, "nope"), "host"}),
                 QStringLiteral("Failed"));
        QCOMPARE(host.text("meeting.Main", "doLogin", {"acme.example", "gus", digest, "host"}), QStringLiteral("Failed"));
        // None of the three failed logins may have reported a host session.
        QVERIFY(m_hostSessions.isEmpty());

        // The same digest still works here, so failed attempts neither use up the session id nor
        // change it.
        QCOMPARE(host.text("meeting.Main", "doLogin", {"acme.example", "hana", digest, "host"}), QStringLiteral("Success"));
        QCOMPARE(host.text("meeting.Main", "authLevel"), QStringLiteral("host"));
        QCOMPARE(other.text("meeting.Main", "authLevel"), QStringLiteral("guest"));
        QCOMPARE(m_hostSessions, QStringList{session});
    }

    void propertiesRequestIsChecked()
    {
        Caller c{{}, m_gateway->address()};
        QList<Value> names;
        for (const QString &n : StandardFixtures::expectedPropList())
            names << n;
        // Each bad request below starts as a copy of this good one with one field changed, so its
        // fault can be traced to that field.
        const Value good = Value::record({{"meetID", 4242}, {"propList", Value::list(names)}});
        const remoting::RemotingReply r = c.call("meeting.Guest", "getMeetingProperties", {good});
        QVERIFY2(r.ok, qPrintable(r.fault.faultString));
        QCOMPARE(r.result[u"Meet_RestrictAudioToHost"].toString(), QStringLiteral("1"));
        QCOMPARE(r.result[u"Meet_MSApplication"].toString(), QStringLiteral("meeting"));

        Value shortList = good;
        // Keeps the first 14 names. The gateway wants the full list and names `propList` in its
        // fault.
        shortList.set("propList", Value::list(names.mid(0, 14)));
        QVERIFY(c.text("meeting.Guest", "getMeetingProperties", {shortList}).startsWith(u"fault: bad request: propList"));
        Value depo = good;
        depo.set("dskey", "k");
        QVERIFY(c.text("meeting.Guest", "getMeetingProperties", {depo}).contains(u"dskey"));
        Value unknown = good;
        unknown.set("meetID", 1);
        // The request is well formed but no meeting has id 1, so it passes the checks on its form
        // and fails at the lookup, with a different fault.
        QCOMPARE(c.text("meeting.Guest", "getMeetingProperties", {unknown}), QStringLiteral("fault: no such meeting"));
        const remoting::RemotingReply account = c.call("meeting.Guest", "getAccount", {"ACME.example"});
        QVERIFY(account.ok);
        QCOMPARE(account.result[u"Acc_EnableLogin"].toString(), QStringLiteral("1"));
        QVERIFY(c.text("meeting.Guest", "getAccount", {"nowhere.example"}).startsWith(u"fault: No account"));
    }

private:
    std::unique_ptr<TestGateway> m_gateway;
    QList<StandardMeeting> m_meetings;
    QStringList m_hostSessions;
};

QTEST_GUILESS_MAIN(tst_StandardFixtures)
#include "tst_StandardFixtures.moc"
