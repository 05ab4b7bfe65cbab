// The web-service client against the loopback gateway: results reach their
// handlers, faults become "amf_error" notices with the user's message text,
// one "logError" report each, and a failed report is critical and final.
#include "WebServiceFixture.h"
#include "shell/webservice/AMFRemote.h"

#include <QtTest>
#include <optional>

using testgateway::ScriptedAnswer;

namespace {

// Reports are expected at this service whichever service failed, so tests that expect a report
// script "logError" under this name.
const QString kMain = QStringLiteral("meeting.Main");
const QString kGuest = QStringLiteral("meeting.Guest");

} // namespace

// Each test builds its own WebServiceFixture, scripts the gateway's answers by service and method,
// makes its calls through AMFRemote and then runs the event loop with the QTRY_ macros until a
// result or a notice arrives. Host, client, address and listeners are static state of AMFRemote,
// so the fixture must exist before the first call and two of them must not overlap. Counts that
// should stay put are checked after outstanding() has fallen to 0, when no answer is still on its
// way that could change them.
class TestAMFRemote : public QObject {
    Q_OBJECT
private slots:
    // Follows one call from request to handler, and looks at both ends: the event the handler got
    // and the request the gateway decoded.
    void resultReachesHandler()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        const amf::Value props = amf::Value::record({{"Meet_Name", "Weekly"}, {"Meet_ID", 88}});
        f.gateway.script(kGuest, QStringLiteral("getMeetingProperties"), ScriptedAnswer::value(props));
        AMFRemote::setAMFEndpoint(f.gateway.address());

        // An optional tells "handler not called yet" apart from a call that delivered an empty
        // result.
        std::optional<AMFResultEvent> got;
        AMFCallTokenPtr token = AMFRemote::call({}, kGuest, QStringLiteral("getMeetingProperties"),
                                                [&](const AMFResultEvent &e) { got = e; },
                                                {amf::Value::record({{"Meet_ID", 88}})});
        QVERIFY(token);
        // The answer is handled from the event loop, which has not run since call() returned, so a
        // value put on the token here is in place before the handler sees it. The checks below
        // rely on the event carrying this same token and not a copy.
        token->set(QStringLiteral("step"), QStringLiteral("join"));
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->type(), QStringLiteral("result"));
        QVERIFY2(got->result == props, qPrintable(got->result.debugString()));
        QCOMPARE(got->token, token);
        QCOMPARE(got->token->get(u"step").toString(), QStringLiteral("join"));
        QCOMPARE(got->messageId, QStringLiteral("GW-1"));
        QVERIFY(f.notices.isEmpty());
        const auto &seen = f.gateway.calls().first().request;
        QCOMPARE(seen.destination, QStringLiteral("amfphp"));
        QCOMPARE(seen.channelId, QStringLiteral("ctamf"));
        QCOMPARE(seen.service, kGuest);
    }

    // The case with both addresses set is not among these rows; reportGoesToTheGlobalAddress()
    // covers it, where the explicit endpoint gets the call and the global one the report.
    void addressRule_data()
    {
        QTest::addColumn<bool>("globalSet");
        QTest::addColumn<bool>("explicitEndpoint");
        QTest::addColumn<bool>("sent");
        QTest::addRow("no global address and no endpoint: nothing at all") << false << false << false;
        QTest::addRow("no global address, explicit endpoint: sent there") << false << true << true;
        QTest::addRow("global address and no endpoint: sent to the global") << true << false << true;
    }
    void addressRule()
    {
        QFETCH(bool, globalSet);
        QFETCH(bool, explicitEndpoint);
        QFETCH(bool, sent);
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, QStringLiteral("authLevel"), ScriptedAnswer::value(2));
        if (globalSet)
            AMFRemote::setAMFEndpoint(f.gateway.address());
        int results = 0;
        // An empty endpoint string stands for "use the global address". With that unset too,
        // call() gives back a null token, which the caller has to expect.
        auto token = AMFRemote::call(explicitEndpoint ? f.gateway.address() : QString(), kMain,
                                     QStringLiteral("authLevel"), [&](const AMFResultEvent &) { ++results; });
        QCOMPARE(bool(token), sent);
        // Checked before the event loop runs: a sent call counts as outstanding from the moment
        // call() returns, and an unsent one leaves no trace.
        QCOMPARE(f.client->outstanding(), sent ? 1 : 0);
        if (sent)
            QTRY_COMPARE(results, 1);
        // Runs whatever is already due on the virtual clock, so that a notice or a send put off by
        // an unsent call would show before the zeros below are checked.
        f.clock.runDue();
        QCOMPARE(f.gateway.calls().size(), sent ? 1 : 0);
        QCOMPARE(results, sent ? 1 : 0);
        QVERIFY(f.notices.isEmpty());
    }

    // The expected text is the fault string, a blank line, "Error Details: #" and the part of the
    // detail after its last #. For "/srv/Guest.php#41#lookup failed" that part is "lookup failed",
    // and the path and "#41" are dropped. Texts in angle brackets are resource keys as
    // RecordingHost returns them, so they show which key was looked up.
    void gatewayFaults_data()
    {
        QTest::addColumn<QString>("faultString");
        QTest::addColumn<QString>("faultDetail");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("flags"); // 1 host refusal, 2 admin refusal
        QTest::addColumn<bool>("reported");
        QTest::addRow("other fault: its text and the detail after the last #")
            << "No such meeting" << "/srv/Guest.php#41#lookup failed" << "No such meeting\n\nError Details: #lookup failed" << 0 << true;
        // With no # to cut at, the whole detail is used, and the # in front of it comes from the
        // message format.
        QTest::addRow("detail without #: kept whole")
            << "Database down" << "SQLSTATE[HY000]" << "Database down\n\nError Details: #SQLSTATE[HY000]" << 0 << true;
        // A refusal is told by its fault string. The detail "x#y" must leave no trace in the
        // message, which is the bare resource text.
        QTest::addRow("administrator refusal: resource text alone")
            << "Method access blocked by beforeFilter in Admin class" << "x#y" << "<MeetingAdmin2244>" << 2 << false;
        QTest::addRow("host refusal: resource text alone")
            << "Method access blocked by beforeFilter in Host class" << "x#y" << "<MeetingHost3512>" << 1 << false;
        // This gateway fault is treated like a connection that failed: it gets the same resource
        // text that transportFailures() expects for a dead port, and no report is sent.
        QTest::addRow("Send failed: resource text and the whole detail, no report")
            << "Send failed" << "Channel.Connect.Failed error NetConnection.Call.Failed"
            << "<MeetingHost3513>\n\nError Details: #Channel.Connect.Failed error NetConnection.Call.Failed" << 0 << false;
    }
    void gatewayFaults()
    {
        QFETCH(QString, faultString);
        QFETCH(QString, faultDetail);
        QFETCH(QString, message);
        QFETCH(int, flags);
        QFETCH(bool, reported);
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kGuest, QStringLiteral("validateDepoToken"),
                         ScriptedAnswer::faultOf(QStringLiteral("AMFPHP_RUNTIME_ERROR"), faultString, faultDetail));
        // Scripted for the unreported rows as well, so that a report sent against expectation is
        // answered and then counted below.
        f.gateway.script(kMain, QStringLiteral("logError"), ScriptedAnswer::value(true));
        AMFRemote::setAMFEndpoint(f.gateway.address());
        // The report, when there is one, is already on its way when the notice goes out.
        QObject context;
        // Starts at -1, a value the count cannot take, so a listener that did not run is not
        // mistaken for "nothing pending".
        int pendingAtNotice = -1;
        // A second listener beside the fixture's own. It samples the number of open calls at the
        // very moment the notice goes out, which a check made after the event loop has run could
        // not tell.
        AMFRemote::addEventListener(QStringLiteral("amf_error"), &context,
                                    [&](const AMFErrorEvent &) { pendingAtNotice = f.client->outstanding(); });
        int results = 0;
        AMFRemote::call({}, kGuest, QStringLiteral("validateDepoToken"), [&](const AMFResultEvent &) { ++results; },
                        {QStringLiteral("KEY-1"), 1});
        QTRY_COMPARE(f.notices.size(), 1);
        // The failed call has already left the count by now, so the 1 is the report itself. This
        // fixes the order: report sent first, notice second.
        QCOMPARE(pendingAtNotice, reported ? 1 : 0);
        const AMFErrorEvent &e = f.notices.first();
        QCOMPARE(e.type(), QStringLiteral("amf_error"));
        QCOMPARE(e.alertMsg, message);
        // Host and administrator refusals exclude each other, so one number holds both
        // expectations: 1 gives true and false, 2 gives false and true, 0 gives false twice.
        QCOMPARE(e.hostClassError, flags == 1);
        QCOMPARE(e.adminClassError, flags == 2);
        QVERIFY(!e.criticalError);
        // Waits for the report's own answer to be handled. Before that, the counts below could
        // still change.
        QTRY_COMPARE(f.client->outstanding(), 0);
        const auto reports = f.gateway.callsOf(QStringLiteral("logError"));
        QCOMPARE(reports.size(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(reports.first().request.service, kMain);
            // The report passes on the fault string but not the detail. The inner parentheses are
            // needed because the preprocessor would otherwise split the macro argument at the
            // commas inside the braces.
            QVERIFY((reports.first().request.arguments
                     == QList<amf::Value>{QStringLiteral("meeting"), faultString, QStringLiteral("fault")}));
        }
        QCOMPARE(results, 0);
        // Repeated after the wait: a report that succeeds must not raise a notice of its own.
        QCOMPARE(f.notices.size(), 1);
    }

    // The report goes to the global address whatever gateway the failed call
    // used, and is not sent at all when there is no global address.
    void reportGoesToTheGlobalAddress_data()
    {
        QTest::addColumn<bool>("globalSet");
        QTest::addRow("global address elsewhere: the report lands there") << true;
        QTest::addRow("no global address: no report, the notice all the same") << false;
    }
    // Two gateways run at once: the fixture's takes the failing call by explicit endpoint, and the
    // second serves as the global address in the first row.
    void reportGoesToTheGlobalAddress()
    {
        QFETCH(bool, globalSet);
        WebServiceFixture f;
        QVERIFY(f.listen());
        testgateway::TestGateway global;
        QVERIFY(global.listenLoopback().ok());
        f.gateway.script(kGuest, QStringLiteral("getAccount"),
                         ScriptedAnswer::faultOf(QStringLiteral("E"), QStringLiteral("Unknown account"), QStringLiteral("Guest.php#12")));
        // The failing gateway can answer "logError" too, so a report sent to the wrong place would
        // be recorded here and break the count of 0 below.
        f.gateway.script(kMain, QStringLiteral("logError"), ScriptedAnswer::value(true));
        global.script(kMain, QStringLiteral("logError"), ScriptedAnswer::value(true));
        if (globalSet)
            AMFRemote::setAMFEndpoint(global.address());
        // A call may go without a result handler; its fault still becomes a notice.
        AMFRemote::call(f.gateway.address(), kGuest, QStringLiteral("getAccount"), nullptr, {QStringLiteral("acme")});
        QTRY_COMPARE(f.notices.size(), 1);
        // "Guest.php#12" is cut at its last #, which leaves "12".
        QCOMPARE(f.notices.first().alertMsg, QStringLiteral("Unknown account\n\nError Details: #12"));
        QTRY_COMPARE(f.client->outstanding(), 0);
        QCOMPARE(f.gateway.callsOf(QStringLiteral("logError")).size(), 0);
        QCOMPARE(global.callsOf(QStringLiteral("logError")).size(), globalSet ? 1 : 0);
        QCOMPARE(f.notices.size(), 1);
    }

    // Calls do not wait for each other: each answer is handled as it arrives.
    void answersAreHandledAsTheyArrive()
    {
        // The calls go out in the order slow, fault, fast, and are finished in the order fast at 0
        // ms, fault at 200 ms, slow at 500 ms of virtual time.
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, QStringLiteral("getSessionID"), ScriptedAnswer::value(QStringLiteral("slow")).after(500));
        f.gateway.script(kMain, QStringLiteral("authLevel"), ScriptedAnswer::value(QStringLiteral("fast")));
        f.gateway.script(kGuest, QStringLiteral("getAccount"),
                         ScriptedAnswer::faultOf(QStringLiteral("E"), QStringLiteral("Late fault"), QStringLiteral("x")).after(200));
        f.gateway.script(kMain, QStringLiteral("logError"), ScriptedAnswer::value(true));
        AMFRemote::setAMFEndpoint(f.gateway.address());
        QStringList order;
        const auto handler = [&](const AMFResultEvent &e) { order << e.result.toString(); };
        AMFRemote::call({}, kMain, QStringLiteral("getSessionID"), handler);
        AMFRemote::call({}, kGuest, QStringLiteral("getAccount"), handler);
        AMFRemote::call({}, kMain, QStringLiteral("authLevel"), handler);
        QTRY_COMPARE(order, QStringList{"fast"});
        // All three requests must have reached the gateway before the clock moves, since an
        // answer's delay cannot run before its request is there. An earlier advance could be lost
        // on a request still under way.
        QTRY_COMPARE(f.gateway.calls().size(), 3);
        f.clock.advance(200);
        QTRY_COMPARE(f.notices.size(), 1);
        // The fault reached the notices and not the handler, so the list is unchanged, and the
        // slow answer is still held back with 300 ms to go.
        QCOMPARE(order, QStringList{"fast"});
        // 200 + 300 makes the 500 ms the slow answer waits for.
        f.clock.advance(300);
        QTRY_COMPARE(order, (QStringList{"fast", "slow"}));
        QTRY_COMPARE(f.client->outstanding(), 0);
    }

    // A failure to get an answer at all gives the resource text and no report. An answer that
    // arrived but cannot be decoded gives its own text and is reported, since the gateway can
    // evidently be reached.
    void transportFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("messageStart");
        QTest::addColumn<QString>("messageHolds");
        QTest::addColumn<bool>("reported");
        QTest::addRow("unreachable port") << "dead" << "<MeetingHost3513>\n\nError Details: #" << "#Channel.Connect.Failed" << false;
        QTest::addRow("no answer within 60 s") << "hang" << "<MeetingHost3513>\n\nError Details: #" << "#Channel.Connect.Failed" << false;
        QTest::addRow("garbage body") << "garbage" << "Undecodable answer\n\nError Details: #" << "unknown packet version" << true;
    }
    void transportFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, messageStart);
        QFETCH(QString, messageHolds);
        QFETCH(bool, reported);
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, QStringLiteral("logError"), ScriptedAnswer::value(true));
        // The "dead" row does not use this script, as its call goes to another port; its report
        // count is still taken at this gateway.
        f.gateway.script(kMain, QStringLiteral("getSessionID"),
                         ScriptedAnswer::of(how == u"hang" ? ScriptedAnswer::Kind::Hang : ScriptedAnswer::Kind::Garbage));
        AMFRemote::setAMFEndpoint(f.gateway.address());
        // QFAIL leaves just the lambda, not the test, but the failure is recorded all the same.
        AMFRemote::call(how == u"dead" ? WebServiceFixture::deadAddress() : QString(), kMain, QStringLiteral("getSessionID"),
                        [](const AMFResultEvent &) { QFAIL("a failed call reached its handler"); });
        if (how == u"hang") {
            // The request must be with the gateway before the clock jumps, so that the row tests a
            // missing answer and not a slow connection.
            QTRY_COMPARE(f.gateway.calls().size(), 1);
            // Virtual time, so the 60 s limit is reached without a real wait.
            f.clock.advance(60000);
        }
        QTRY_COMPARE(f.notices.size(), 1);
        QVERIFY2(f.notices.first().alertMsg.startsWith(messageStart), qPrintable(f.notices.first().alertMsg));
        QVERIFY2(f.notices.first().alertMsg.contains(messageHolds), qPrintable(f.notices.first().alertMsg));
        QTRY_COMPARE(f.client->outstanding(), 0);
        QCOMPARE(f.gateway.callsOf(QStringLiteral("logError")).size(), reported ? 1 : 0);
    }

    // A fault whose report fails too: the report's fault is critical and final.
    void failedReportIsCriticalAndNotReportedAgain()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.script(kMain, QStringLiteral("tokenLogin"),
                         ScriptedAnswer::faultOf(QStringLiteral("E"), QStringLiteral("Token expired"), QStringLiteral("a#b")));
        f.gateway.script(kMain, QStringLiteral("logError"),
                         ScriptedAnswer::faultOf(QStringLiteral("E"), QStringLiteral("Log is full"), QStringLiteral("c#d")));
        AMFRemote::setAMFEndpoint(f.gateway.address());
        AMFRemote::call({}, kMain, QStringLiteral("tokenLogin"), nullptr, {QStringLiteral("vorna"), QStringLiteral("u"), QStringLiteral("t")});
        // The first notice is the failed login and the second is its failed report, in that order.
        QTRY_COMPARE(f.notices.size(), 2);
        QTRY_COMPARE(f.client->outstanding(), 0);
        QCOMPARE(f.notices.at(0).alertMsg, QStringLiteral("Token expired\n\nError Details: #b"));
        QVERIFY(!f.notices.at(0).criticalError);
        // The critical notice carries no text, though the report's fault had the string "Log is
        // full". A listener has to go by the flag and not by the message.
        QCOMPARE(f.notices.at(1).alertMsg, QString());
        QVERIFY(f.notices.at(1).criticalError);
        QVERIFY(!f.notices.at(1).hostClassError && !f.notices.at(1).adminClassError);
        // Reporting the failed report as well would start an endless chain against a log that
        // keeps failing, so the count must stay at one.
        QCOMPARE(f.gateway.callsOf(QStringLiteral("logError")).size(), 1);

        // Another service's logError is routed the same way.
        f.gateway.script(QStringLiteral("meeting.Deposition"), QStringLiteral("logError"), ScriptedAnswer::of(ScriptedAnswer::Kind::HttpError));
        // The method name alone makes this fault critical: the service is a different one, the
        // call was made directly and the failure is an HTTP error instead of a scripted fault.
        AMFRemote::call({}, QStringLiteral("meeting.Deposition"), QStringLiteral("logError"), nullptr, {QStringLiteral("x")});
        QTRY_COMPARE(f.notices.size(), 3);
        QVERIFY(f.notices.at(2).criticalError);
        QCOMPARE(f.notices.at(2).alertMsg, QString());
        QTRY_COMPARE(f.client->outstanding(), 0);
        // One from the first half and the direct call just made; no report was added for the
        // latter.
        QCOMPARE(f.gateway.callsOf(QStringLiteral("logError")).size(), 2);
        QCOMPARE(f.notices.size(), 3);
    }

    // Failures are delivered from the event loop and not from inside call(), even when the port is
    // dead. A caller can therefore start a call first and add its listener afterwards.
    void listenerAddedAfterTheCallHearsItsFault()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        AMFRemote::call(WebServiceFixture::deadAddress(), kMain, QStringLiteral("authLevel"), nullptr);
        QObject late;
        QStringList heard;
        AMFRemote::addEventListener(QStringLiteral("amf_error"), &late, [&](const AMFErrorEvent &e) { heard << e.alertMsg; });
        QVERIFY(AMFRemote::hasEventListener(QStringLiteral("amf_error")));
        QTRY_COMPARE(heard.size(), 1);
        QVERIFY2(heard.first().contains(u"#Channel.Connect.Failed"), qPrintable(heard.first()));
        // The handler writes to a local list, so it is taken off before that list goes out of
        // scope.
        AMFRemote::removeEventListeners(&late);
    }

    // The address's scheme chooses the secure channel; an "https" in its
    // path does not (the gateway here speaks TLS only).
    void secureByTheAddressScheme_data()
    {
        // The %1 in each address is filled with the gateway's port. A test for the substring
        // "https" would pick TLS for the first two rows and succeed there, which is why they
        // expect failure.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("works");
        QTest::addRow("https in the path of a plain address") << "http://127.0.0.1:%1/https/amfphp/gateway.php" << false;
        QTest::addRow("https in the query of a plain address") << "http://127.0.0.1:%1/gateway.php?via=https" << false;
        QTest::addRow("an https address") << "https://127.0.0.1:%1/amfphp/gateway.php" << true;
        QTest::addRow("an HTTPS address in capitals") << "HTTPS://127.0.0.1:%1/amfphp/gateway.php" << true;
    }
    void secureByTheAddressScheme()
    {
        QFETCH(QString, address);
        QFETCH(bool, works);
        WebServiceFixture f;
        auto cert = testgateway::TestCertificate::make();
        QVERIFY(cert.ok());
        QVERIFY(f.gateway.listenTls(*cert).ok());
        // The certificate is made for this run, so the client has to be given its authority;
        // otherwise the https rows would fail at verification and not show which channel was
        // chosen.
        f.client->setExtraCaCertificates({cert->authority});
        f.gateway.script(kMain, QStringLiteral("authLevel"), ScriptedAnswer::value(1));
        int results = 0;
        AMFRemote::call(address.arg(f.gateway.port()), kMain,
                        QStringLiteral("authLevel"), [&](const AMFResultEvent &) { ++results; });
        // Each call ends in exactly one way, a result or a notice, so the sum reaches 1 in every
        // row and the next line tells which it was.
        QTRY_COMPARE(results + int(f.notices.size()), 1);
        QCOMPARE(results, works ? 1 : 0);
    }

    void errorEventTextForm()
    {
        // The flags alternate, so two neighbouring arguments swapped by mistake would show in the
        // text. The last one given is "bubbles"; "cancelable" is left out and comes out false.
        const AMFErrorEvent e(QStringLiteral("amf_error"), QStringLiteral("Boom"), false, true, false, true);
        QCOMPARE(e.clone(), e);
        QCOMPARE(e.toString(), QStringLiteral("[AMFErrorEvent type=\"amf_error\" alertMsg=\"Boom\" criticalError=false "
                                              "hostClassError=true adminClassError=false bubbles=true cancelable=false]"));
    }
};

// Runs under a QCoreApplication, which supplies the event loop for the sockets without needing a
// display.
QTEST_GUILESS_MAIN(TestAMFRemote)
#include "tst_AMFRemote.moc"
