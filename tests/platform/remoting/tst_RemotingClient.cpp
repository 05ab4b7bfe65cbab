// The remoting client against the loopback test gateway: real HTTP(S), real
// AMF, scripted answers and failures.
#include "ClosedPort.h"
#include "TestGateway.h"
#include "clock/Clock.h"
#include "remoting/RemotingClient.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using remoting::RemotingCall;
using remoting::RemotingClient;
using remoting::RemotingReply;
using testgateway::ScriptedAnswer;
using testgateway::TestGateway;

namespace {

// The service is fixed here, so a test has to script the gateway under "meeting.Main" for its
// answer to be found. Fields not named keep RemotingCall's own defaults; a test that needs another
// value changes the returned copy, as tlsIsVerified does with `secure`.
RemotingCall callTo(const QString &gateway, const QString &method, QList<amf::Value> args = {})
{
    RemotingCall c;
    c.gateway = gateway;
    c.service = QStringLiteral("meeting.Main");
    c.method = method;
    c.arguments = std::move(args);
    return c;
}

using testloopback::closedPort;

} // namespace

// Each test makes its own gateway and client, so scripts, recorded calls and cookies never carry
// over to the next one. A failed call is expected to arrive as a reply whose `ok` is false, not as
// silence; that is why the tests first check that there is a reply and only then look into it.
class TestRemotingClient : public QObject {
    Q_OBJECT

    std::optional<RemotingReply> callAndWait(RemotingClient &client, const RemotingCall &call)
    {
        std::optional<RemotingReply> got;
        client.call(call, [&](const RemotingReply &r) { got = r; });
        // On a timeout QTRY_VERIFY does a plain `return;`, which would not compile in a function
        // that returns a value, so the wait sits in a void lambda. It processes events for up to
        // 10 s of real time. If nothing came, the empty optional is still returned, and the
        // caller's own check of `reply` ends the test.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000); }();
        return got;
    }

private slots:
    void resultReachesHandler()
    {
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        // The same value serves as the script and as the expectation, so the comparison below
        // covers both fields and their types after a full trip over HTTP.
        const amf::Value account = amf::Value::record({{"Acc_ID", 17}, {"Acc_Domain", "acme.example"}});
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("getAccount"), ScriptedAnswer::value(account));
        RemotingClient client;
        auto reply = callAndWait(client, callTo(gateway.address(), QStringLiteral("getAccount"), {QStringLiteral("acme.example"), 1}));
        QVERIFY(reply);
        QVERIFY2(reply->ok, qPrintable(reply->fault.toString()));
        QVERIFY2(reply->result == account, qPrintable(reply->result.debugString()));
        QVERIFY(!reply->messageId.isEmpty());

        // Exactly one recorded request: the client neither repeated the call nor sent anything
        // ahead of it.
        QCOMPARE(gateway.calls().size(), 1);
        const auto &seen = gateway.calls().first();
        QCOMPARE(seen.path, QStringLiteral("/amfphp/gateway.php"));
        // callTo sets neither the destination nor the channel id, so these two values are supplied
        // by the remoting code itself.
        QCOMPARE(seen.request.destination, QStringLiteral("amfphp"));
        QCOMPARE(seen.request.channelId, QStringLiteral("ctamf"));
        QCOMPARE(seen.request.service, QStringLiteral("meeting.Main"));
        QVERIFY((seen.request.arguments == QList<amf::Value>{QStringLiteral("acme.example"), 1}));
        // A call whose answer was delivered must no longer be counted as running.
        QCOMPARE(client.outstanding(), 0);
    }

    void gatewayFaultComesBack()
    {
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        // The three texts are all different, so a swap of code, string and detail on the way would
        // show in the comparison of toString() below.
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("doLogin"),
                       ScriptedAnswer::faultOf(QStringLiteral("AMFPHP_RUNTIME_ERROR"), QStringLiteral("Bad password"),
                                               QStringLiteral("Main.php#88")));
        RemotingClient client;
        auto reply = callAndWait(client, callTo(gateway.address(), QStringLiteral("doLogin")));
        QVERIFY(reply && !reply->ok);
        QCOMPARE(reply->fault.toString(),
                 QStringLiteral("fault{code=AMFPHP_RUNTIME_ERROR, string=Bad password, detail=Main.php#88}"));
    }

    void transportFailures_data()
    {
        // Zero and above is a ScriptedAnswer::Kind for the gateway to play. Negative values select
        // an address that bypasses the gateway: -1 a closed port, -2 a scheme the client does not
        // speak.
        QTest::addColumn<int>("kind"); // -1: nothing listens
        QTest::addColumn<QString>("faultString");
        QTest::addColumn<QString>("detailStart");
        QTest::addColumn<QString>("detailNames");
        const QString connect = QStringLiteral("Channel.Connect.Failed");
        QTest::addRow("nothing listens on the port") << -1 << "Send failed" << connect << "Connection refused";
        QTest::addRow("an address that is not http or https") << -2 << "Send failed" << connect << "not an http or https address";
        // The detail must name the address that was called. The row stops before the port because
        // that differs from run to run.
        QTest::addRow("the gateway drops the connection") << int(ScriptedAnswer::Kind::Drop) << "Send failed" << connect << "url: 'http://127.0.0.1";
        QTest::addRow("the gateway answers HTTP 500") << int(ScriptedAnswer::Kind::HttpError) << "Send failed" << connect << "Status 500";
        // The only row that fails at decoding and not at the connection, hence its own fault
        // string and its own code at the start of the detail.
        QTest::addRow("the body is not a remoting packet")
            << int(ScriptedAnswer::Kind::Garbage) << "Undecodable answer" << "Channel.Call.Failed" << "unknown packet version";
    }
    void transportFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, faultString);
        QFETCH(QString, detailStart);
        QFETCH(QString, detailNames);
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        // The negative kinds are raised to 0 so that the cast gets an ordinary enum number. What
        // is scripted does not matter for them, since their calls go to another address.
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("authLevel"), ScriptedAnswer::of(ScriptedAnswer::Kind(qMax(kind, 0))));
        // For example, -2 takes the ftp address, -1 fails the first test and takes the closed
        // port, and the Drop kind falls through to the running gateway.
        const QString address = kind == -2 ? QStringLiteral("ftp://127.0.0.1/amfphp/gateway.php")
            : kind < 0                    ? QStringLiteral("http://127.0.0.1:%1/amfphp/gateway.php").arg(closedPort())
                                          : gateway.address();
        RemotingClient client;
        auto reply = callAndWait(client, callTo(address, QStringLiteral("authLevel")));
        QVERIFY(reply && !reply->ok);
        QCOMPARE(reply->fault.faultString, faultString);
        // Only the start and one telling fragment of the detail are compared, because the rest may
        // hold a port or other text that varies.
        QVERIFY2(reply->fault.faultDetail.startsWith(detailStart), qPrintable(reply->fault.faultDetail));
        QVERIFY2(reply->fault.faultDetail.contains(detailNames), qPrintable(reply->fault.faultDetail));
    }

    // A call's arguments go only to the origin it addressed: a redirect there
    // is followed, one to another host or port is not.
    void redirectsStayWithinTheOrigin_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::addRow("to another path of the gateway: followed") << true;
        QTest::addRow("to another origin: refused, nothing sent there") << false;
    }
    void redirectsStayWithinTheOrigin()
    {
        QFETCH(bool, sameOrigin);
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        // Two gateways listening at the same time cannot share both address and port, so this one
        // is a different origin even on the same machine.
        TestGateway other;
        QVERIFY(other.listenLoopback().ok());
        // The other gateway would answer with 1 and the right one answers with 2, so a call that
        // strayed would show in the result as well as in the recorded calls.
        other.script(QStringLiteral("meeting.Main"), QStringLiteral("doLogin"), ScriptedAnswer::value(1));
        const QString target = sameOrigin ? gateway.address(QStringLiteral("/amfphp/moved.php")) : other.address();
        int seen = 0;
        // A handler is used in place of a fixed script because the answer depends on the count:
        // request 1 gets the redirect, request 2 gets the value. In the refused case the count
        // stays at 1.
        gateway.handle(QStringLiteral("meeting.Main"), QStringLiteral("doLogin"), [&](const remoting::RemotingRequest &) {
            return ++seen == 1 ? ScriptedAnswer::redirectTo(target) : ScriptedAnswer::value(2);
        });
        RemotingClient client;
        auto reply = callAndWait(client, callTo(gateway.address(), QStringLiteral("doLogin"), {QStringLiteral("secret")}));
        QVERIFY(reply);
        // Checked for both rows: the other gateway must not see a request at all, not even one
        // without arguments.
        QCOMPARE(other.calls().size(), 0);
        if (sameOrigin) {
            QVERIFY2(reply->ok, qPrintable(reply->fault.toString()));
            QCOMPARE(reply->result.toInt(), 2);
            QCOMPARE(gateway.calls().size(), 2);
            QCOMPARE(gateway.calls().at(1).path, QStringLiteral("/amfphp/moved.php"));
            // The request has to be repeated with its body. A redirect followed as a bare GET
            // would lose the arguments.
            QVERIFY((gateway.calls().at(1).request.arguments == QList<amf::Value>{QStringLiteral("secret")}));
        } else {
            QVERIFY(!reply->ok);
            QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
            QVERIFY2(reply->fault.faultDetail.startsWith(u"Channel.Connect.Failed"), qPrintable(reply->fault.faultDetail));
            QCOMPARE(gateway.calls().size(), 1);
        }
    }

    void answerOverTheSizeLimitIsRefused()
    {
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        // 4096 letters take at least 4096 bytes on the wire, so the answer is above the 1024 set
        // below whatever the envelope adds.
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("getContents"),
                       ScriptedAnswer::value(QString(4096, u'x')));
        RemotingClient client;
        client.setMaxAnswerBytes(1024);
        auto reply = callAndWait(client, callTo(gateway.address(), QStringLiteral("getContents")));
        QVERIFY(reply && !reply->ok);
        QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
        QVERIFY2(reply->fault.faultDetail.contains(u"exceeds the limit of 1024"), qPrintable(reply->fault.faultDetail));
    }

    // The time limit runs on the app clock: 60 s by default.
    void silentGatewayTimesOut()
    {
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        // A failing QVERIFY returns from the middle of the test, so the uninstall is tied to the
        // scope. The guard is declared after the clock and is therefore run before the clock is
        // destroyed, which keeps the installed pointer from outliving it.
        auto restore = qScopeGuard([] { clk::Clock::install(nullptr); });
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("getSessionID"), ScriptedAnswer::of(ScriptedAnswer::Kind::Hang));
        RemotingClient client;
        // callAndWait would not do here: it waits in real time, while this reply comes only when
        // the test moves the virtual clock.
        std::optional<RemotingReply> got;
        client.call(callTo(gateway.address(), QStringLiteral("getSessionID")), [&](const RemotingReply &r) { got = r; });
        // The request must have reached the gateway before time is moved, so that the timeout hits
        // a call that is really waiting for its answer.
        QTRY_COMPARE(gateway.calls().size(), 1);
        // Both sides of the limit: at 59999 ms nothing may have happened, and one more millisecond
        // makes 60000. No events are processed between advance() and the check, so the handler has
        // to run inside advance().
        clock.advance(59999);
        QVERIFY(!got);
        clock.advance(1);
        QVERIFY(got && !got->ok);
        QCOMPARE(got->fault.faultString, QStringLiteral("Send failed"));
        QVERIFY2(got->fault.faultDetail.startsWith(u"Channel.Connect.Failed"), qPrintable(got->fault.faultDetail));
        QVERIFY2(got->fault.faultDetail.contains(u"no answer within 60000 ms"), qPrintable(got->fault.faultDetail));
        QCOMPARE(client.outstanding(), 0);
    }

    // Consecutive calls to one gateway host share its session; another host does not get it.
    void sessionCookieKeptPerHost()
    {
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        TestGateway other;
        QVERIFY(other.listenLoopback().ok());
        // All three calls go through this one client, because the cookies under test are kept by
        // the client from call to call.
        RemotingClient client;
        // Only the arrival of a reply is checked, not its success: no answers are scripted for
        // these calls, and the test is about the cookies they carry.
        QVERIFY(callAndWait(client, callTo(gateway.address(), QStringLiteral("getSessionID"))));
        QVERIFY(callAndWait(client, callTo(gateway.address(), QStringLiteral("doLogin"))));
        QVERIFY(callAndWait(client, callTo(QStringLiteral("http://localhost:%1/amfphp/gateway.php").arg(other.port()),
                                           QStringLiteral("getSessionID"))));
        QCOMPARE(gateway.calls().size(), 2);
        QCOMPARE(gateway.calls().at(0).cookie, QByteArray());
        // The test never sets this cookie, so it can only have come from the gateway's answer to
        // the first call.
        QCOMPARE(gateway.calls().at(1).cookie, QByteArray("PHPSESSID=s1"));
        QCOMPARE(other.calls().size(), 1);
        QCOMPARE(other.calls().at(0).cookie, QByteArray());
    }

    void tlsIsVerified_data()
    {
        // The second flag is meant to go together with the first: without a trusted CA the test
        // expects a refusal and never reaches the `secure` check.
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<bool>("secureFlagOnPlainAddress");
        QTest::addRow("untrusted certificate is refused") << false << false;
        QTest::addRow("certificate from the configured test CA is accepted") << true << false;
        QTest::addRow("secure channel for a plain address") << true << true;
    }
    void tlsIsVerified()
    {
        QFETCH(bool, trustTestCa);
        QFETCH(bool, secureFlagOnPlainAddress);
        auto cert = testgateway::TestCertificate::make();
        // The message is built conditionally so that error() is not asked of a result that is ok.
        QVERIFY2(cert.ok(), qPrintable(cert.ok() ? QString() : cert.error()));
        TestGateway gateway;
        QVERIFY(gateway.listenTls(*cert).ok());
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("authLevel"), ScriptedAnswer::value(3));
        RemotingClient client;
        if (trustTestCa)
            client.setExtraCaCertificates({cert->authority});
        RemotingCall call = callTo(gateway.address(), QStringLiteral("authLevel"));
        if (secureFlagOnPlainAddress) {
            // Only the scheme changes; the port still speaks TLS. The call can therefore succeed
            // only if `secure` outranks the "http" in the address.
            call.gateway.replace(QStringLiteral("https://"), QStringLiteral("http://"));
            call.secure = true;
        }
        auto reply = callAndWait(client, call);
        QVERIFY(reply);
        if (trustTestCa) {
            QVERIFY2(reply->ok, qPrintable(reply->fault.toString()));
            QCOMPARE(reply->result.toInt(), 3);
            QVERIFY(gateway.calls().first().secure);
        } else {
            QVERIFY(!reply->ok);
            QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
            QVERIFY2(reply->fault.faultDetail.startsWith(u"Channel.Connect.Failed"), qPrintable(reply->fault.faultDetail));
            // The refusal must come during the handshake, before the request with its arguments is
            // written.
            QVERIFY(gateway.calls().isEmpty());
        }
    }

    void settingsFromTheSettingsFile()
    {
        QTemporaryDir dir;
        auto cert = testgateway::TestCertificate::make();
        QVERIFY(cert.ok());
        const QString caPath = dir.filePath(QStringLiteral("ca.pem"));
        QFile ca(caPath);
        QVERIFY(ca.open(QIODevice::WriteOnly));
        ca.write(cert->authority.toPem());
        // Closing flushes the certificate to disk, and applySettings() reads it from there by its
        // path.
        ca.close();

        QSettings ini(dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
        // Nothing has been stored yet, so this is the built-in default and not a value from the
        // file.
        QCOMPARE(remoting::RemotingSettings::load(ini).timeoutMs, 60000);
        ini.setValue(QStringLiteral("remoting/timeoutMs"), 1500);
        ini.setValue(QStringLiteral("remoting/caFile"), caPath);
        RemotingClient client;
        QVERIFY(client.applySettings(remoting::RemotingSettings::load(ini)).ok());
        QCOMPARE(client.timeoutMs(), 1500);
        QCOMPARE(client.extraCaCertificates(), QList<QSslCertificate>{cert->authority});

        // A CA file that cannot be read must give an error naming it, and the certificate loaded
        // before stays in force, as the last check shows.
        ini.setValue(QStringLiteral("remoting/caFile"), dir.filePath(QStringLiteral("missing.pem")));
        const base::Status bad = client.applySettings(remoting::RemotingSettings::load(ini));
        QVERIFY(!bad.ok());
        QVERIFY2(bad.error().contains(u"missing.pem"), qPrintable(bad.error()));
        QCOMPARE(client.extraCaCertificates(), QList<QSslCertificate>{cert->authority});
    }

    // The header cap comes from the settings file and holds on a real answer.
    void headerCapFromTheSettingsFile()
    {
        QTemporaryDir dir;
        QSettings ini(dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
        QCOMPARE(remoting::RemotingSettings::load(ini).maxHeaderBytes, 65536);
        // 64 bytes is low enough for an ordinary answer's headers to pass it, so no special script
        // is needed.
        ini.setValue(QStringLiteral("remoting/maxHeaderBytes"), 64);
        TestGateway gateway;
        QVERIFY(gateway.listenLoopback().ok());
        gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("authLevel"), ScriptedAnswer::value(3));
        RemotingClient client;
        QVERIFY(client.applySettings(remoting::RemotingSettings::load(ini)).ok());
        auto reply = callAndWait(client, callTo(gateway.address(), QStringLiteral("authLevel")));
        QVERIFY(reply && !reply->ok);
        QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
        QVERIFY2(reply->fault.faultDetail.contains(u"header block exceeds the limit of 64 bytes"), qPrintable(reply->fault.faultDetail));
        // The gateway did receive the call, which shows that the cap was applied to the answer and
        // not to the request.
        QCOMPARE(gateway.calls().size(), 1);
    }
};

// The guiless main provides a QCoreApplication, which the sockets need for their events, without
// requiring a display. The moc include after it is needed because a Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestRemotingClient)
#include "tst_RemotingClient.moc"
