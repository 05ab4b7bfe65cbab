// The application's launch handler against the test gateway on loopback,
// with the timers on virtual time: what each kind of link calls, what is
// remembered of it, the repeat test, and the link join's watchdog.
#include "TestGateway.h"
#include "clock/Clock.h"
#include "remoting/RemotingClient.h"
#include "session/FMSEndpoint.h"
#include "shell/ApplicationLink.h"
#include "ui/Popup.h"
#include "shell/LaunchHandler.h"
#include "shell/MessagePopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"
#include "ui/MainWindow.h"

#include <QTcpServer>
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>
#include <memory>

namespace {
using App = meetingApp_Tellarion_Android;
using testgateway::ScriptedAnswer;

// The arguments of one call to the rapid-join hook. The rig keeps them in order of arrival, so the
// size of its list tells how many joins got through.
struct Joined {
    QString name, key;
    int meeting = 0, chatGroup = 0;
};

// One application with the two servers it talks to. Clock, host map, endpoint and join hook are
// process-wide, so a test holds one rig at a time, and the constructor and destructor reset them
// for the next.
struct Rig {
    clk::VirtualClock clock;
    QTemporaryDir dir;
    testgateway::TestGateway gateway;
    testgateway::TestGateway dashboard; // the dashboard's gateway, over HTTPS
    std::unique_ptr<App> app;
    QList<Joined> joins;

    Rig()
    {
        // The virtual clock goes in before the application is built, so that timers started from
        // then on move only when a test advances it. Network traffic still runs in real time,
        // which is why the tests mix advance() with QTRY waits.
        clk::Clock::install(&clock);
        // The endpoint is shared by the whole process; clearing it makes each rig start with a
        // lookup of its own, which the tests count through lookups().
        AMFRemote::setAMFEndpoint({});
        ui::ViewRegistry::instance().add(QStringLiteral("Welcome"), [] { return new ui::View(QStringLiteral("Welcome")); });
        ui::ViewRegistry::instance().add(QStringLiteral("MeetingAutoJoin"),
                                         [] { return new ui::View(QStringLiteral("MeetingAutoJoin")); });
        [[maybe_unused]] const bool ok = gateway.listenLoopback().ok();
        // The certificate is static, so it is made once and serves each rig of the run. The client
        // has to know its authority, or the TLS handshake with the dashboard would fail.
        static const auto certificate = testcert::TestCertificate::make();
        [[maybe_unused]] const bool tls = dashboard.listenTls(*certificate).ok();
        remoting::RemotingClient::shared().setExtraCaCertificates({certificate->authority});
        // The account's domain and the dashboard both lead to the test gateway.
        HostMap::shared().clear();
        HostMap::shared().add(QStringLiteral("acme.example"), gateway.domain());
        HostMap::shared().add(QStringLiteral("dashboard.tellarion.com"), dashboard.domain());
        // The endpoint lookup is answered with the gateway's own address, so the remoting calls
        // that follow a lookup arrive at this same gateway.
        gateway.setEndpointAnswer(gateway.address().toUtf8());
        gateway.script("meeting.Guest", "getAccount",
                       ScriptedAnswer::value(amf::Value::record({{"Acc_SkinRelativeURL", "skins/acme/"}, {"Acc_MSClientToServer", 400}})));
        // Name, meeting 42 and chat group 3 come back unchanged in the recorded join, which shows
        // that they are taken from this answer and not from the link.
        gateway.script("meeting.Guest", "validateDepoToken",
                       ScriptedAnswer::value(amf::Value::record({{"name", "Ann Witness"}, {"Meet_ID", 42}, {"chatID", 3}})));
        dashboard.script("meeting.Main", "tokenLogin", ScriptedAnswer::value(true));
        App::Options o;
        // A fresh folder for each rig keeps a link digest stored by one test from being found by
        // the next, which would look like a repeated link.
        o.dataRoot = dir.path();
        o.showWindow = false;
        app = std::make_unique<App>(o);
        app->window()->show();
        app->start();
        // The hook stands in for entering the meeting, so a join ends as an entry in the list. It
        // captures this rig, so it must not outlive it.
        App::setRapidJoin([this](const QString &name, const QString &key, int meeting, int chat) {
            joins.append({name, key, meeting, chat});
        });
    }
    // The order matters. The hook goes first because it points into this rig; the application goes
    // before the clock is uninstalled, since its timers use that clock; the shared maps are
    // emptied last for the next rig.
    ~Rig()
    {
        App::setRapidJoin(nullptr);
        app.reset();
        HostMap::shared().clear();
        AMFRemote::setAMFEndpoint({});
        clk::Clock::install(nullptr);
    }
    // Lists the gateway's calls first and then the dashboard's, so the order is true to time only
    // within one server. A test that expects calls on both has to allow for that.
    QStringList methods() const
    {
        QStringList out;
        for (const auto *g : {&gateway, &dashboard})
            for (const auto &c : g->calls())
                out << c.request.method;
        return out;
    }
    // Gives the message of the first popup found under the main window, or a null string when
    // there is none. Comparing with QString() is therefore how the tests state that no popup is up
    // yet.
    QString popupText() const
    {
        auto *popup = app->window()->findChild<MessagePopup *>();
        return popup ? popup->lbl_Message->text() : QString();
    }
};
} // namespace

class TestLaunchHandler : public QObject {
    Q_OBJECT
private slots:
    // The calls column is exact: a call too many fails the row as well as one too few.
    // "searchWaits" is the timer a meeting id starts, and "remembered" tells whether the link's
    // digest is stored.
    void whatALinkStarts_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("joins");
        QTest::addColumn<bool>("searchWaits");
        QTest::addColumn<bool>("remembered");
        QTest::addRow("deposition key joins") << "tellarion:acme.example/depo/key=K1" << QStringList{"getAccount", "validateDepoToken"}
                                              << true << false << true;
        QTest::addRow("token login") << "tellarion:acme.example/dash/u=7&token=T0" << QStringList{"tokenLogin"} << false << false
                                     << false;
        // The token is looked at first, so the key beside it leads to no account lookup and no
        // join. Links with a token are not remembered either.
        QTest::addRow("token wins over a key") << "tellarion:acme.example/dash/u=7&token=T0&key=K1" << QStringList{"tokenLogin"}
                                               << false << false << false;
        QTest::addRow("meeting id waits") << "tellarion:acme.example/meet/id=MTG-88" << QStringList{} << false << true << true;
        // "abc" is read as id 0, so no search timer starts, but the link did parse and is
        // therefore still remembered.
        QTest::addRow("id that is no number starts nothing") << "tellarion:acme.example/meet/id=abc" << QStringList{} << false
                                                              << false << true;
        // "G" is not a hexadecimal digit, so the escape "%G0" voids the link before anything is
        // called or stored.
        QTest::addRow("broken escapes are ignored") << "tellarion:acme.example/depo/key=K1%G0" << QStringList{} << false << false
                                                    << false;
    }
    void whatALinkStarts()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, calls);
        QFETCH(bool, joins);
        QFETCH(bool, searchWaits);
        QFETCH(bool, remembered);
        Rig rig;
        rig.app->handleInvoke(link);
        // Waits for the number of calls only; the names are compared below, once there has been
        // time for surplus calls to show up.
        if (!calls.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(rig.methods().size(), calls.size(), 10000);
        // A row that expects silence has no event to wait for, so it gets 200 ms of real time in
        // which a wrong call could arrive. The other rows need just a short while for the last
        // answer to be handled.
        QTest::qWait(calls.isEmpty() ? 200 : 20);
        QCOMPARE(rig.methods(), calls);
        QCOMPARE(rig.joins.size(), joins ? 1 : 0);
        if (joins) {
            QCOMPARE(rig.joins[0].name, QStringLiteral("Ann Witness"));
            QCOMPARE(rig.joins[0].key, QStringLiteral("K1"));
            QCOMPARE(rig.joins[0].meeting, 42);
            QCOMPARE(rig.joins[0].chatGroup, 3);
            // Two remoting calls were made after a single lookup, so the endpoint found for the
            // first is used again for the second.
            QCOMPARE(rig.gateway.lookups(), 1);
            // The account is asked for by the domain in the link, not by the loopback address that
            // the host map puts in its place.
            QCOMPARE(rig.gateway.callsOf("getAccount")[0].request.arguments[0].toString(), QStringLiteral("acme.example"));
            const auto validate = rig.gateway.callsOf("validateDepoToken")[0].request.arguments;
            QCOMPARE(validate.size(), 2);
            QCOMPARE(validate[0].toString(), QStringLiteral("K1"));
            QCOMPARE(validate[1].toInt(), 1);
            // The skin folder is on the account's domain, with the gateway's scheme.
            QCOMPARE(rig.app->s_skinPath, QStringLiteral("http://acme.example/skins/acme/"));
            // A join that succeeded has to stop its watchdog, or the failure message would appear
            // later, on top of the running meeting.
            QVERIFY(!rig.app->launchHandler()->watchdogRunning());
        }
        if (calls == QStringList{"tokenLogin"}) {
            // The token must travel over TLS; the plain gateway listens at the same time, so a
            // call sent there would not be found in the dashboard's list.
            QVERIFY(rig.dashboard.callsOf("tokenLogin")[0].secure);
            const auto args = rig.dashboard.callsOf("tokenLogin")[0].request.arguments;
            QCOMPARE(args.size(), 3);
            QCOMPARE(args[0].toString(), QStringLiteral("vorna"));
            // The user id is passed on as the text from the link's "u", not as a number.
            QCOMPARE(args[1].toString(), QStringLiteral("7"));
            QCOMPARE(args[2].toString(), QStringLiteral("T0"));
            // The flag is set only when the answer has come back, which may be later than the
            // arrival of the call, hence the retry.
            QTRY_VERIFY(rig.app->b_PasswordReset);
        }
        QCOMPARE(rig.app->t_Auto.isActive(), searchWaits);
        // Only a digest of the link is kept, never its text.
        const QString stored = rig.app->o_userSettings.get(u"lastInvokeArgs").toString();
        QCOMPARE(stored, remembered ? rig.app->launchHandler()->linkDigest(link) : QString());
        QVERIFY(!stored.contains(u"K1"));
    }

    void silentGatewayEndsOnWelcomeAfterTheWatchdog()
    {
        Rig rig;
        // A call that hangs is received but gets no answer, so only the watchdog can end this
        // join.
        rig.gateway.script("meeting.Guest", "getAccount", ScriptedAnswer::of(ScriptedAnswer::Kind::Hang));
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K1"));
        // The waiting screen is in place as soon as handleInvoke() returns, before any reply.
        QCOMPARE(rig.app->navigator()->firstView(), QStringLiteral("MeetingAutoJoin"));
        // The call must have arrived before the clock moves; otherwise the test would time out a
        // join that was still at its endpoint lookup.
        QTRY_COMPARE_WITH_TIMEOUT(rig.methods(), QStringList{"getAccount"}, 10000);
        // One millisecond short of the limit nothing may be shown; the single step after it has to
        // bring the message. This pins the limit exactly.
        rig.clock.advance(LaunchHandler::kWatchdogMs - 1);
        QCOMPARE(rig.popupText(), QString());
        rig.clock.advance(1);
        QCOMPARE(rig.popupText(), QString::fromLatin1(LaunchHandler::kAutojoinFailed));
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QCOMPARE(rig.app->navigator()->firstView(), QStringLiteral("Welcome"));
        // A length of 1 means that the waiting screen was replaced and does not lie under Welcome,
        // where going back would reach it.
        QCOMPARE(rig.app->navigator()->length(), 1);
        QVERIFY(rig.joins.isEmpty());
    }

    // A lookup that failed is not waited out: the join ends at once, saying why.
    void failedLookupEndsAtOnceWithItsReason()
    {
        Rig rig;
        // Listening briefly and closing again yields a port that was free a moment ago, so a
        // connection to it is refused at once instead of timing out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        HostMap::shared().add(QStringLiteral("closed.example"), QStringLiteral("127.0.0.1:%1").arg(port));
        rig.app->handleInvoke(QStringLiteral("tellarion:closed.example/depo/key=K1"));
        // The message names the domain from the link, not the mapped address and port. The virtual
        // clock has not been advanced, so the popup cannot come from the watchdog.
        QTRY_COMPARE_WITH_TIMEOUT(rig.popupText(), QStringLiteral("The server closed.example refused the connection."), 5000);
        QVERIFY(!rig.app->launchHandler()->watchdogRunning());
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QCOMPARE(rig.app->launchHandler()->joinState(), LaunchHandler::JoinState::Idle);
        QVERIFY(rig.methods().isEmpty());
    }

    // A refused key is an answer, not a failed lookup: the join goes into its waiting state and
    // shows nothing until the watchdog ends it with the general message.
    void refusedKeyWaitsForTheWatchdog()
    {
        Rig rig;
        rig.gateway.script("meeting.Guest", "validateDepoToken", ScriptedAnswer::value(false));
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K1"));
        // Waiting for the state makes sure that the refusal has been handled before the clock is
        // moved.
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->launchHandler()->joinState() == LaunchHandler::JoinState::Waiting, 10000);
        QCOMPARE(rig.popupText(), QString());
        rig.clock.advance(LaunchHandler::kWatchdogMs);
        QCOMPARE(rig.popupText(), QString::fromLatin1(LaunchHandler::kAutojoinFailed));
        QVERIFY(rig.joins.isEmpty());
    }

    void sameLinkWhileItsJoinRunsIsIgnored()
    {
        Rig rig;
        // The hanging call keeps the first join running, which is the condition under which a
        // repeat is ignored.
        rig.gateway.script("meeting.Guest", "getAccount", ScriptedAnswer::of(ScriptedAnswer::Kind::Hang));
        const QString link = QStringLiteral("tellarion:acme.example/depo/key=K1");
        rig.app->handleInvoke(link);
        QTRY_COMPARE_WITH_TIMEOUT(rig.methods().size(), 1, 10000);
        rig.app->handleInvoke(link);
        // There is no signal for an ignored link, so a second lookup is given 100 ms to appear
        // before the count is checked.
        QTest::qWait(100);
        QCOMPARE(rig.gateway.lookups(), 1);
        // Another link starts a new join at once.
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K2"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.gateway.lookups(), 2, 10000);
    }

    // A link that does not parse leaves the link before it in place.
    void brokenLinkKeepsTheLinkBefore()
    {
        Rig rig;
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/meet/id=MTG-88"));
        // The copy keeps the first link object alive, so the comparison below proves that the very
        // same object is still in place and not a new one at a reused address.
        const std::shared_ptr<ApplicationLink> before = rig.app->o_AppLink;
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K1%G0"));
        QCOMPARE(rig.app->o_AppLink, before);
        QCOMPARE(rig.app->o_AppLink->id(), 88);
    }

    // A key link during a meeting id's wait ends the wait: no search for
    // the key link's meeting "0".
    void keyLinkEndsAMeetingIdsWait()
    {
        Rig rig;
        rig.gateway.script("meeting.Guest", "getAccount", ScriptedAnswer::of(ScriptedAnswer::Kind::Hang));
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/meet/id=MTG-88"));
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K1"));
        QVERIFY(!rig.app->t_Auto.isActive());
        // Had the wait survived, the search would open now and put up a popup, as it does in the
        // last test of this class.
        rig.clock.advance(LaunchHandler::kSearchWaitMs);
        QCOMPARE(rig.popupText(), QString());
    }

    // The remembered digest is keyed: not the plain SHA-256 of the link,
    // and the same link gives the same digest within a run.
    void rememberedDigestIsKeyed()
    {
        Rig rig;
        const QString link = QStringLiteral("tellarion:acme.example/meet/id=MTG-88");
        rig.app->handleInvoke(link);
        const QString stored = rig.app->o_userSettings.get(u"lastInvokeArgs").toString();
        // 64 characters are the 32 bytes of a SHA-256-sized digest in hexadecimal. The length
        // alone would also fit a plain hash of the link, so the next check rules that out.
        QCOMPARE(stored.size(), 64);
        QVERIFY(stored != QString::fromLatin1(QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha256).toHex()));
        QCOMPARE(rig.app->launchHandler()->linkDigest(link), stored);
    }

    // A standard meeting has no exit question of its own: a new invitation
    // asks the plain one; No keeps the meeting, Yes leaves and joins.
    void secondInvitationInAStandardMeetingAsks()
    {
        Rig rig;
        auto *ep = new FMSEndpoint(rig.app.get(), amf::Value::record({{"Meet_MSDomain", "ms.example.net"}}), rig.app.get());
        ep->meetingType = QStringLiteral("Standard");
        // Setting the media server is what puts the application in a meeting here; no connection
        // is made.
        rig.app->o_MediaServer = ep;
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K1"));
        // The question is up as soon as handleInvoke() returns, and the join has not begun.
        ui::Popup *q = rig.app->leaveQuestion();
        QVERIFY(q);
        QCOMPARE(q->findChild<QLabel *>(QStringLiteral("lbl_Message"))->text(), QStringLiteral("Are you sure you want to exit?"));
        q->findChild<QPushButton *>(QStringLiteral("btn_No"))->click();
        QTest::qWait(100);
        // After No the invitation is dropped: no lookup is made for K1, and the meeting's endpoint
        // is still the same object.
        QCOMPARE(rig.gateway.lookups(), 0);
        QCOMPARE(rig.app->o_MediaServer, ep);
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/depo/key=K2"));
        rig.app->leaveQuestion()->findChild<QPushButton *>(QStringLiteral("btn_Yes"))->click();
        // Yes leaves the meeting within the click itself; the join for the new key then runs on
        // its own, so it is waited for below.
        QVERIFY(!rig.app->o_MediaServer);
        QTRY_COMPARE_WITH_TIMEOUT(rig.joins.size(), 1, 10000);
        QCOMPARE(rig.joins[0].key, QStringLiteral("K2"));
    }

    void meetingIdOpensTheSearchAfterTheWait()
    {
        Rig rig;
        rig.app->handleInvoke(QStringLiteral("tellarion:acme.example/meet/id=MTG-88"));
        // A meeting id calls no server while it waits, so the clock can be moved at once without
        // waiting for traffic.
        rig.clock.advance(LaunchHandler::kSearchWaitMs);
        // No search screen in this build: the first screen says so.
        QCOMPARE(rig.app->navigator()->activeViewName(), QStringLiteral("Welcome"));
        QVERIFY(rig.popupText().contains(u"88"));
    }
};

// Screens and popups are widgets, so this test needs the full application object.
QTEST_MAIN(TestLaunchHandler)
#include "tst_LaunchHandler.moc"
