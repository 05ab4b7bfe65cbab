// The gateway lookup against the loopback gateway's "/getamf.php", and the
// rule that sets the global web-service address.
#include "HeapInUse.h"
#include "HostileHttp.h"
#include "WebServiceFixture.h"
#include "remoting/HttpGet.h"
#include "shell/webservice/DataServer.h"
#include "shell/webservice/EndpointFinder.h"

#include <QAbstractSocket>
#include <QtTest>

// EndpointFinder starts asking as soon as it is constructed and ends in one "Result" or "Error"
// event; DataServer takes such a result and sets the static address in AMFRemote that later calls
// use. The fixture has to exist before a finder does, since the time limits run on its virtual
// clock. Most lookups go through lookUp(), while tests that need to read the finder itself, or
// move the clock while it works, build their own. aFoundGatewayIsUsedByLaterCalls() joins the two
// halves.
class TestEndpointFinder : public QObject {
    Q_OBJECT

    static QList<EndpointFinderEvent> lookUp(const QString &domain)
    {
        QList<EndpointFinderEvent> events;
        // The lookup begins here, before any listener exists. That loses nothing, because events
        // are delivered later and not from the constructor.
        EndpointFinder finder(domain);
        QObject context;
        for (const char *type : {EndpointFinderEvent::RESULT, EndpointFinderEvent::ERROR})
            finder.addEventListener(QString::fromLatin1(type), &context, [&](const EndpointFinderEvent &e) { events << e; });
        // The test macros leave the enclosing function with a plain "return;", which does not
        // compile in a function that returns a list, so each sits in a lambda of its own. A
        // failure is recorded but does not stop lookUp(), and callers may therefore get an empty
        // list.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 10000); }();
        // The size is checked first because first() must not be called on an empty list. On
        // success the finder's amfEndpoint equals the event's data; after an error it stays empty.
        if (events.size() == 1 && events.first().type() == u"Result")
            [&] { QCOMPARE(finder.amfEndpoint, events.first().data); }();
        else
            [&] { QCOMPARE(finder.amfEndpoint, QString()); }();
        return events;
    }

private slots:
    // A failed request as a person reads it, naming the account's domain.
    void failureTexts_data()
    {
        // The socket errors are kept as plain ints and cast back in the test.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addRow("unknown name") << int(QAbstractSocket::HostNotFoundError) << 0 << "The server nowhere.example was not found.";
        QTest::addRow("refused") << int(QAbstractSocket::ConnectionRefusedError) << 0 << "The server nowhere.example refused the connection.";
        QTest::addRow("no answer") << int(QAbstractSocket::SocketTimeoutError) << 0
                                   << "The server nowhere.example did not answer (Not Found).";
        // The status decides here: with 404 given, the text names it and leaves out the error
        // string. The other rows pass 0, meaning that no HTTP answer came.
        QTest::addRow("an HTTP status") << int(QAbstractSocket::UnknownSocketError) << 404
                                        << "The server nowhere.example answered with HTTP status 404.";
        QTest::addRow("anything else") << int(QAbstractSocket::SslHandshakeFailedError) << 0
                                       << "The server nowhere.example could not be reached (Not Found).";
    }
    void failureTexts()
    {
        QFETCH(int, error);
        QFETCH(int, status);
        QFETCH(QString, text);
        // "Not Found" plays the part of the low-level error text. It is quoted in brackets for a
        // timeout and for the catch-all case, and dropped where the sentence already names the
        // cause.
        QCOMPARE(EndpointFinder::failureText(QStringLiteral("nowhere.example"), QAbstractSocket::SocketError(error), status,
                                             QStringLiteral("Not Found")),
                 text);
    }

    // The "data" column is read in two ways: for "Result" it is the exact value, for "Error" a
    // fragment that the message must contain.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addRow("a gateway address") << QByteArray("https://gw.acme.example:8443/amfphp/gateway.php") << 200
                                           << "Result" << "https://gw.acme.example:8443/amfphp/gateway.php";
        QTest::addRow("white space around it is trimmed") << QByteArray("  http://gw.acme.example/amfphp/gateway.php\r\n") << 200
                                                          << "Result" << "http://gw.acme.example/amfphp/gateway.php";
        // No address is a valid answer and not an error. The empty result, handed to
        // DataServer::setEndpoint(), selects the server already in use.
        QTest::addRow("empty body: the current data server") << QByteArray() << 200 << "Result" << "";
        QTest::addRow("only white space: the current data server") << QByteArray(" \n") << 200 << "Result" << "";
        QTest::addRow("an HTML page is refused") << QByteArray("<html>Not here</html>") << 200 << "Error" << "not an http or https address";
        QTest::addRow("another scheme is refused") << QByteArray("ftp://gw.acme.example/gateway.php") << 200 << "Error" << "ftp://";
        QTest::addRow("script address is refused") << QByteArray("javascript:alert(1)") << 200 << "Error" << "javascript:";
        QTest::addRow("relative address is refused") << QByteArray("/amfphp/gateway.php") << 200 << "Error" << "not an http";
        // The scheme is acceptable, but three slashes leave the host empty, so there is nowhere to
        // connect to.
        QTest::addRow("address without host is refused") << QByteArray("https:///amfphp") << 200 << "Error" << "not an http";
        QTest::addRow("HTTP error") << QByteArray("gone") << 404 << "Error" << "404";
        // The body is 23 + 70000 = 70023 bytes, over the limit of 65536. It would otherwise be a
        // well-formed address, so the size alone is what refuses it.
        QTest::addRow("an answer over 64 KiB is refused")
            << QByteArray("http://gw.acme.example/").append(70000, 'a') << 200 << "Error" << "exceeds the limit of 65536";
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, type);
        QFETCH(QString, data);
        WebServiceFixture f;
        QVERIFY(f.listen());
        f.gateway.setEndpointAnswer(body, status);
        // Must be set before the lookup. It also works as a check, since Qt Test fails a test
        // whose announced message does not appear. The fragment is escaped because it is matched
        // as literal text inside a pattern.
        if (type == u"Error")
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder Fault: .*%1").arg(QRegularExpression::escape(data))));
        const auto events = lookUp(f.gateway.domain());
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().type(), type);
        if (type == u"Result")
            QCOMPARE(events.first().data, data);
        else
            QVERIFY2(events.first().data.contains(data), qPrintable(events.first().data));
        // The finder tries https first, but this gateway speaks plain HTTP, so that attempt is not
        // counted. The single lookup is the second attempt.
        QCOMPARE(f.gateway.lookups(), 1);
    }

    // https first, TLS verified: a trusted server's answer is taken at once;
    // an untrusted one's is never read, and the lookup asks over plain HTTP
    // (which this server does not speak).
    void httpsFirst_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addRow("a trusted certificate") << true;
        QTest::addRow("an untrusted certificate") << false;
    }
    void httpsFirst()
    {
        QFETCH(bool, trusted);
        WebServiceFixture f;
        auto cert = testgateway::TestCertificate::make();
        QVERIFY(cert.ok());
        QVERIFY(f.gateway.listenTls(*cert).ok());
        // A default for the whole process, because the finder makes its own requests and the test
        // hands it no certificates.
        if (trusted)
            remoting::HttpGet::setDefaultExtraCaCertificates({cert->authority});
        // Undoes the default on every way out, a failed check included. Left in place, it would
        // carry over into the tests that follow.
        const auto unset = qScopeGuard([] { remoting::HttpGet::setDefaultExtraCaCertificates({}); });
        f.gateway.setEndpointAnswer("https://gw.acme.example/amfphp/gateway.php");
        // Two messages are due here: one when the https attempt is given up, and one when the
        // plain attempt fails as well and the lookup ends.
        if (!trusted) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder: https")));
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder Fault")));
        }
        const auto events = lookUp(f.gateway.domain());
        QCOMPARE(events.first().type(), trusted ? QStringLiteral("Result") : QStringLiteral("Error"));
        if (trusted)
            QCOMPARE(events.first().data, QStringLiteral("https://gw.acme.example/amfphp/gateway.php"));
        // This server speaks TLS only: a lookup it counts came over https.
        QCOMPARE(f.gateway.lookups(), trusted ? 1 : 0);
    }

    // An account domain that answers with hostility: each attempt ends at
    // its cap at once, over https and then over http, and the process keeps
    // what one capped answer costs.
    void hostileDomain_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::addRow("an endless header line") << int(testloopback::HostileHttp::Mode::EndlessHeader) << "header block exceeds";
        QTest::addRow("an endless chunked answer") << int(testloopback::HostileHttp::Mode::EndlessChunked) << "exceeds the limit of 65536";
        QTest::addRow("a declared 1 GB") << int(testloopback::HostileHttp::Mode::DeclaredHuge) << "exceeds the limit of 65536";
    }
    void hostileDomain()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        WebServiceFixture f;
        testloopback::HostileHttp peer;
        peer.set(QStringLiteral("/getamf.php"), testloopback::HostileHttp::Mode(mode));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder: https")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder Fault: .*%1").arg(error)));
        // Taken after the fixture and the peer are set up, so the difference further down is
        // mostly what the lookup itself costs.
        const long long heapBefore = testloopback::heapInUseBytes();
        // Built directly and not through lookUp(), since asked() is read from it once it has
        // finished.
        EndpointFinder finder(peer.hostPort());
        QList<EndpointFinderEvent> events;
        finder.addEventListener(QStringLiteral("Error"), nullptr, [&](const EndpointFinderEvent &e) { events << e; });
        // This limit is real time. The virtual clock stands still, so the finder's own time limit
        // cannot be what ends the attempts; the size caps have to.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 10000);
        QVERIFY2(events.first().data.contains(error), qPrintable(events.first().data));
        // The peer speaks plain HTTP: it turned away the TLS greeting of the first attempt, and
        // the request listed next is the second one.
        QCOMPARE(peer.refusedHellos(), 1);
        QCOMPARE(peer.requests(), QStringList{"/getamf.php"});
        // Two addresses tried and no more: a capped answer over http is final and is not asked for
        // again.
        QCOMPARE(finder.asked().size(), 2);
        QCOMPARE(finder.asked().last().scheme(), QStringLiteral("http"));
        // The shift binds tighter than the comparison, so the bound is 20 × 1048576 = 20971520
        // bytes, or 20 MiB. Storing the declared 1 GB, or an endless answer for as long as it
        // came, would go past it.
        QVERIFY2(testloopback::heapInUseBytes() - heapBefore < 20 << 20,
                 qPrintable(QString::number(testloopback::heapInUseBytes() - heapBefore)));
    }

    // A domain that never answers: each attempt ends at its time limit.
    void silentDomainTimesOut()
    {
        WebServiceFixture f;
        testloopback::HostileHttp peer;
        peer.set(QStringLiteral("/getamf.php"), testloopback::HostileHttp::Mode::Silent);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder: https")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^EndpointFinder Fault: .*no answer within")));
        EndpointFinder finder(peer.hostPort());
        QList<EndpointFinderEvent> events;
        finder.addEventListener(QStringLiteral("Error"), nullptr, [&](const EndpointFinderEvent &e) { events << e; });
        // The https attempt is refused outright and needs no time limit. The three waits make sure
        // that the plain request is out and unanswered before the clock moves; otherwise the
        // advance could fall in the wrong attempt.
        QTRY_COMPARE(peer.refusedHellos(), 1);
        QTRY_COMPARE(finder.asked().size(), 2);
        QTRY_COMPARE(peer.requests().size(), 1);
        // No event yet, although one attempt has failed: falling back to http is not reported to
        // listeners as an error.
        QVERIFY(events.isEmpty());
        f.clock.advance(EndpointFinder::kAttemptMs);
        // A plain comparison is enough, because the time limit fires inside advance() and its
        // event is delivered before that returns.
        QCOMPARE(events.size(), 1);
        // Said as a person reads it, with the time waited.
        QVERIFY2(events.first().data.startsWith(QStringLiteral("The server %1 did not answer (no answer within 10000 ms").arg(peer.hostPort())),
                 qPrintable(events.first().data));
    }

    void unreachableDomainIsAnError()
    {
        WebServiceFixture f;
        const QString dead = QUrl(WebServiceFixture::deadAddress()).authority();
        const auto events = lookUp(dead);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().type(), QStringLiteral("Error"));
        QVERIFY(!events.first().data.isEmpty());
    }

    // Finders under way at once each answer on their own object.
    void findersSideBySide()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        testgateway::TestGateway other;
        QVERIFY(other.listenLoopback().ok());
        f.gateway.setEndpointAnswer("https://gw.one.example/amfphp/gateway.php");
        other.setEndpointAnswer("https://gw.two.example/amfphp/gateway.php");
        // Both are constructed before the event loop runs, so the lookups overlap. State shared
        // between finders would put one gateway's answer into the other's list.
        EndpointFinder one(f.gateway.domain());
        EndpointFinder two(other.domain());
        QObject context;
        QStringList heardOne, heardTwo;
        one.addEventListener(QStringLiteral("Result"), &context, [&](const EndpointFinderEvent &e) { heardOne << e.data; });
        two.addEventListener(QStringLiteral("Result"), &context, [&](const EndpointFinderEvent &e) { heardTwo << e.data; });
        QTRY_VERIFY(!heardOne.isEmpty() && !heardTwo.isEmpty());
        QCOMPARE(heardOne, QStringList{"https://gw.one.example/amfphp/gateway.php"});
        QCOMPARE(heardTwo, QStringList{"https://gw.two.example/amfphp/gateway.php"});
        QCOMPARE(two.amfEndpoint, heardTwo.first());
    }

    // Each suffix would change where the request goes if it were simply put into an address.
    // "/admin" adds to the path, "?next=" and "#" turn the lookup path into a query or a fragment,
    // and with "@evil.example" the real host becomes user info and evil.example the host.
    void domainThatIsNotAHostIsRefused_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addRow("a path") << "/admin";
        QTest::addRow("a query") << "?next=";
        QTest::addRow("a fragment") << "#";
        QTest::addRow("user info") << "@evil.example";
    }
    void domainThatIsNotAHostIsRefused()
    {
        QFETCH(QString, suffix);
        WebServiceFixture f;
        QVERIFY(f.listen());
        EndpointFinder finder(f.gateway.domain() + suffix);
        QList<EndpointFinderEvent> events;
        finder.addEventListener(QStringLiteral("Error"), nullptr, [&](const EndpointFinderEvent &e) { events << e; });
        QVERIFY(events.isEmpty()); // later, never inside the constructor
        // The refusal is queued on the clock with no delay, so running what is due delivers it
        // without moving time or touching the network.
        f.clock.runDue();
        QCOMPARE(events.size(), 1);
        QVERIFY2(events.first().data.contains(u"not a valid account domain"), qPrintable(events.first().data));
        // The domain is turned down before any request is made, not after a failed attempt.
        QCOMPARE(f.gateway.lookups(), 0);
    }

    void aFoundGatewayIsUsedByLaterCalls()
    {
        WebServiceFixture f;
        QVERIFY(f.listen());
        // One gateway plays both parts: it answers the lookup with its own address and then takes
        // the call.
        f.gateway.setEndpointAnswer(f.gateway.address().toUtf8());
        const auto events = lookUp(f.gateway.domain());
        QCOMPARE(events.size(), 1);
        DataServer server(QStringLiteral("dashboard.example"));
        // This step makes the address global. The finder merely reports what it found, and the
        // call below, given no endpoint, relies on it.
        server.setEndpoint(events.first().data);
        f.gateway.script(QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"), testgateway::ScriptedAnswer::value(5));
        int result = 0;
        AMFRemote::call({}, QStringLiteral("meeting.Guest"), QStringLiteral("getAccount"),
                        [&](const AMFResultEvent &e) { result = int(e.result.toInt()); }, {QStringLiteral("acme")});
        QTRY_COMPARE(result, 5);
    }

    // Each row starts from a prefix and a domain, applies one address and checks three things: the
    // prefix and domain the server now holds, and the global address that calls will use.
    void setEndpointRule_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("wantPrefix");
        QTest::addColumn<QString>("wantDomain");
        QTest::addColumn<QString>("wantGlobal");
        QTest::addRow("empty address: the current data server")
            << "https://" << "dashboard.example" << "" << "https://" << "dashboard.example" << "https://dashboard.example/amfphp/gateway.php";
        QTest::addRow("https address with a port: its host and port")
            << "http://" << "dashboard.example" << "https://gw.acme.example:8443/amfphp/gateway.php"
            << "https://" << "gw.acme.example:8443" << "https://gw.acme.example:8443/amfphp/gateway.php";
        QTest::addRow("http address: plain prefix")
            << "https://" << "dashboard.example" << "http://gw.acme.example/amfphp/gateway.php"
            << "http://" << "gw.acme.example" << "http://gw.acme.example/amfphp/gateway.php";
        // The scheme is compared without regard to case and the stored prefix is lower case, yet
        // the global address keeps the spelling it was given.
        QTest::addRow("upper-case HTTPS scheme keeps the secure prefix")
            << "http://" << "dashboard.example" << "HTTPS://gw.acme.example/amfphp/gateway.php"
            << "https://" << "gw.acme.example" << "HTTPS://gw.acme.example/amfphp/gateway.php";
        QTest::addRow("address without //: domain empty, address kept")
            << "https://" << "dashboard.example" << "gateway.php" << "http://" << "" << "gateway.php";
    }
    void setEndpointRule()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, domain);
        QFETCH(QString, address);
        QFETCH(QString, wantPrefix);
        QFETCH(QString, wantDomain);
        QFETCH(QString, wantGlobal);
        WebServiceFixture f;
        // The constructor takes the domain first and the prefix second, the reverse of the column
        // order.
        DataServer server(domain, prefix);
        server.setEndpoint(address);
        QCOMPARE(server.prefix(), wantPrefix);
        QCOMPARE(server.dataDomain(), wantDomain);
        QCOMPARE(AMFRemote::AMFEndpoint(), wantGlobal);
    }

    // Changing the data server re-addresses at once; after a found gateway,
    // setEndpoint() addresses the gateway path on the found host and scheme.
    void dataServerChangesApplyAtOnce()
    {
        WebServiceFixture f;
        DataServer server(QStringLiteral("dashboard.example"));
        server.setDataDomain(QStringLiteral("data2.example:444"));
        QCOMPARE(AMFRemote::AMFEndpoint(), QStringLiteral("https://data2.example:444/amfphp/gateway.php"));
        server.setPrefix(QStringLiteral("http://"));
        QCOMPARE(AMFRemote::AMFEndpoint(), QStringLiteral("http://data2.example:444/amfphp/gateway.php"));
        server.setEndpoint(QStringLiteral("https://gw.acme.example/custom/gw.php"));
        server.setEndpoint();
        QCOMPARE(AMFRemote::AMFEndpoint(), QStringLiteral("https://gw.acme.example/amfphp/gateway.php"));
    }
};

QTEST_GUILESS_MAIN(TestEndpointFinder)
#include "tst_EndpointFinder.moc"
