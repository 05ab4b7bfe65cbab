// The client connection against the test media server on loopback.
#include "MediaServer.h"
#include "TestCertificate.h"
#include "clock/Clock.h"
#include "rtmp/Connection.h"
#include "rtmp/Control.h"
#include "rtmp/MethodTable.h"
#include "rtmp/SharedObject.h"
#include "rtmp/Stream.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace rtmp;
using amf::Value;

namespace {

// Each spy entry holds the arguments of one emission, and the first of them is the StatusEvent.
// The list keeps emission order, so comparing it whole also catches an unexpected extra event,
// while contains() checks only that a code has turned up by now.
QStringList codes(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).value<StatusEvent>().code();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around every data row. A test
// therefore starts with a fresh server, no clients and an empty traffic record, which the exact
// counts taken from record() rely on. The certificate is shared by all tests.
class TestConnection : public QObject {
    Q_OBJECT
    mediaserver::MediaServer *m_server = nullptr;
    testcert::TestCertificate m_cert;

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariants through their meta type, so the type is
        // registered before the first spy is built. codes() then takes the events back out with
        // value<StatusEvent>().
        qRegisterMetaType<StatusEvent>();
        auto made = testcert::TestCertificate::make();
        // The conditional reads error() only when make() failed. QVERIFY2 returns from the
        // function on failure, so the dereference below is reached with a value present.
        QVERIFY2(made, made ? "" : qPrintable(made.error()));
        m_cert = *made;
    }

    void init()
    {
        // The ports are known only once the listen calls have succeeded, so tests ask the server
        // for them through url(), rtmpPort() or tlsPort().
        m_server = new mediaserver::MediaServer(this);
        QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
        QVERIFY2(m_server->listenTunnel(), qPrintable(m_server->errorString()));
        QVERIFY2(m_server->listenTls(m_cert.server, m_cert.serverKey), qPrintable(m_server->errorString()));
        auto &app = m_server->addApplication(QStringLiteral("depo"));
        // QList::value() yields a default Value for a missing argument where at() would assert.
        // With {2.0, 40.0} the answer is 42.
        app.onCall(QStringLiteral("add"), [](mediaserver::ServerClient &, const QList<Value> &args) {
            return mediaserver::CallAnswer::result(args.value(0).toDouble() + args.value(1).toDouble());
        });
        // The text given here reaches the caller's error callback as the "description" field of
        // its value.
        app.onCall(QStringLiteral("refuse"), [](mediaserver::ServerClient &, const QList<Value> &) {
            return mediaserver::CallAnswer::error(QStringLiteral("not today"));
        });
    }

    void cleanup()
    {
        // The server is also a child of the test object, so without this delete each one would
        // live, with its listeners, until the whole run ends.
        delete m_server;
        m_server = nullptr;
    }

    // Connect, a call with a result, a server call into the client and an
    // unknown server call, on every transport.
    void callsBothWays_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<int>("encoding");
        // Four rows run with object encoding 3, one per transport. The row added below repeats
        // plain rtmp with encoding 0, making five.
        for (const char *p : {"rtmp", "rtmpe", "rtmpt", "rtmps"})
            QTest::addRow("%s", p) << QString::fromLatin1(p) << 3;
        QTest::addRow("rtmp, AMF0 commands") << QStringLiteral("rtmp") << 0;
    }
    void callsBothWays()
    {
        QFETCH(QString, protocol);
        QFETCH(int, encoding);
        Connection c;
        ConnectionSettings s = c.settings();
        // Without this authority the rtmps row would end as the "untrusted certificate" row of
        // endings() does, with ConnectFailed.
        s.extraCaCertificates = {m_cert.authority};
        s.objectEncoding = encoding;
        // The settings were changed in a local copy, so they have to be handed back, and here that
        // happens before connect().
        c.setSettings(s);
        MethodTable client;
        QList<Value> got;
        // The arguments are kept for checking later, and the returned value travels back to the
        // server as the answer to its call.
        client.on(QStringLiteral("receiveNote"), [&](const QList<Value> &args) {
            got = args;
            return Value(QStringLiteral("noted"));
        });
        c.setClient(&client);
        QSignalSpy status(&c, &Connection::status);
        QSignalSpy errors(&c, &Connection::asyncError);
        c.connect(m_server->url(protocol, QStringLiteral("depo")),
                  {Value::record({{"userName", "Ann"}, {"role", 3.0}})});
        // The QTRY macros run the event loop until the comparison holds or a timeout passes.
        // Client and server share this thread, so neither makes progress unless the loop runs.
        QTRY_COMPARE(codes(status), QStringList{code::ConnectSuccess});
        QCOMPARE(c.protocol(), protocol);
        QCOMPARE(c.objectEncoding(), encoding);

        // value(0) gives a null pointer when no client is listed, which the next check turns into
        // a failure instead of a crash.
        auto *server = m_server->findApplication(QStringLiteral("depo"))->clients().value(0);
        QVERIFY(server);
        // True is expected for rtmpe alone. The rtmps row expects false although it runs over TLS,
        // so the flag does not cover encryption by the transport.
        QCOMPARE(server->isEncrypted(), protocol == QLatin1String("rtmpe"));
        const Command &connect = server->connectCommand();
        QCOMPARE(connect.object["app"].toString(), QStringLiteral("depo"));
        QCOMPARE(connect.object["tcUrl"].toString(), m_server->url(protocol, QStringLiteral("depo")));
        QCOMPARE(connect.object["objectEncoding"].toDouble(), double(encoding));
        // The record passed as an extra argument to connect() arrives in args, apart from the
        // command object that holds app, tcUrl and objectEncoding.
        QCOMPARE(connect.args.value(0)["userName"].toString(), QStringLiteral("Ann"));

        Value sum, refusal;
        // A Responder takes the result callback first and the error callback second, and either
        // may be left empty. Both calls go out before any answer is awaited, so two are pending
        // together and each answer has to find its own responder.
        c.call(QStringLiteral("add"), Responder{[&](const Value &v) { sum = v; }, {}}, {2.0, 40.0});
        c.call(QStringLiteral("refuse"), Responder{{}, [&](const Value &v) { refusal = v; }});
        QTRY_COMPARE(sum.toDouble(), 42.0);
        QTRY_COMPARE(refusal["description"].toString(), QStringLiteral("not today"));

        Value answer;
        // The handler must have run before its return value could be sent back, so once the answer
        // is here the contents of got can be compared without waiting.
        server->call(QStringLiteral("receiveNote"), {QStringLiteral("hello"), 7.0},
                     [&](const Command &a) { answer = a.args.value(0); });
        QTRY_COMPARE(answer.toString(), QStringLiteral("noted"));
        QCOMPARE(got.value(0).toString(), QStringLiteral("hello"));
        QCOMPARE(got.value(1).toDouble(), 7.0);

        QString unknownAnswer;
        // A call to a method missing from the table has two effects: asyncError on the client,
        // with the method's name in its text, and an "_error" command back to the server. The
        // connection survives both.
        server->call(QStringLiteral("noSuchMethod"), {}, [&](const Command &a) { unknownAnswer = a.name; });
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(errors.at(0).at(0).toString().contains(QLatin1String("noSuchMethod")));
        QTRY_COMPARE(unknownAnswer, QStringLiteral("_error"));
        // Still open: another call goes through.
        sum = Value();
        c.call(QStringLiteral("add"), Responder{[&](const Value &v) { sum = v; }, {}}, {1.0, 1.0});
        QTRY_COMPARE(sum.toDouble(), 2.0);
        QCOMPARE(c.state(), Connection::State::Connected);

        // A ping is answered with its own time.
        auto pings = [&] {
            // This collects every user control message the server has received, not just ping
            // responses. That is why the list is checked to be empty before the ping goes out: the
            // single entry found afterwards can then only be the reply.
            QStringList out;
            for (const auto &e : m_server->record().entries())
                if (e.direction == mediaserver::TrafficEntry::In && e.type == msg::UserControl)
                    out << e.detail;
            return out;
        };
        QVERIFY(pings().isEmpty());
        server->send(Control::userControl({msg::PingRequest, 123456, 0}));
        QTRY_COMPARE(pings().size(), 1);
        // After the two-byte event type comes the time as four bytes, highest first: 0x0001e240 is
        // 65536 + 57920 = 123456.
        QCOMPARE(pings().first(), QStringLiteral("00 07 00 01 e2 40")); // ping response, 123456

        c.close();
        // There is no waiting here, so close() has to emit ConnectClosed before it returns.
        QCOMPARE(codes(status), (QStringList{code::ConnectSuccess, code::ConnectClosed}));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->findApplication(QStringLiteral("depo"))->clients().isEmpty(), 20000); // rtmpt: the close request follows a poll still in flight
    }

    void endings_data()
    {
        // Rows are built before init() starts the server for them, so the addresses carry the
        // words RTMP, TLS and DEAD where the port belongs. endings() fills in the numbers.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message"); // part of the application record's, on a rejection
        QTest::addRow("rejected with a message") << QStringLiteral("rtmp://127.0.0.1:RTMP/shut") << QString(code::ConnectRejected)
                                                 << QStringLiteral("Meeting is over.");
        QTest::addRow("no such application") << QStringLiteral("rtmp://127.0.0.1:RTMP/nowhere") << QString(code::ConnectRejected)
                                             << QStringLiteral("nowhere");
        QTest::addRow("untrusted certificate") << QStringLiteral("rtmps://localhost:TLS/depo") << QString(code::ConnectFailed)
                                               << QString();
        QTest::addRow("address that does not parse") << QStringLiteral("http://127.0.0.1:RTMP/depo")
                                                     << QString(code::ConnectFailed) << QString();
        QTest::addRow("nobody listening") << QStringLiteral("rtmp://127.0.0.1:DEAD/depo") << QString(code::ConnectFailed)
                                          << QString();
    }
    void endings()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        m_server->addApplication(QStringLiteral("shut")).rejectConnects(QStringLiteral("Meeting is over."));
        // Listening without naming a port lets the system pick a free one. Closing the socket
        // again leaves a port number with no listener behind it for the DEAD rows.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        Connection c; // no test CA: the TLS port's certificate is not trusted
        QSignalSpy status(&c, &Connection::status);
        url.replace(QLatin1String("RTMP"), QString::number(m_server->rtmpPort()))
            .replace(QLatin1String("TLS"), QString::number(m_server->tlsPort()))
            .replace(QLatin1String("DEAD"), QString::number(deadPort));
        c.connect(url);
        QTRY_COMPARE(status.size(), 1);
        const auto e = status.at(0).at(0).value<StatusEvent>();
        QVERIFY2(e.code() == expected, qPrintable(e.toString()));
        // Just the rejected rows expect an application record. A connection that ends with
        // ConnectFailed carries none.
        QCOMPARE(e.application().isUndefined(), message.isEmpty());
        QVERIFY(e.application()["message"].toString().contains(message));
        QCOMPARE(c.state(), Connection::State::Closed);
        // A second status event would arrive on a later turn of the event loop, so the loop runs a
        // little longer before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(status.size(), 1); // one ending only
    }

    void serverCloseCall_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::newRow("not offered by the client: the connection ends") << false;
        QTest::newRow("offered by the client: an ordinary call") << true;
    }

    void serverCloseCall()
    {
        QFETCH(bool, offered);
        Connection c;
        MethodTable client;
        int closeCalls = 0;
        // The table is set on the connection in both rows and differs only in whether it has a
        // "close" method. That alone decides whether the server's call is answered or ends the
        // connection.
        if (offered)
            client.on(QStringLiteral("close"), [&](const QList<Value> &) { ++closeCalls; return Value(); });
        c.setClient(&client);
        QSignalSpy status(&c, &Connection::status);
        c.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        QTRY_COMPARE(codes(status), QStringList{code::ConnectSuccess});
        auto *server = m_server->findApplication(QStringLiteral("depo"))->clients().value(0);
        QVERIFY(server);
        QString answer;
        server->call(QStringLiteral("close"), {}, [&](const Command &a) { answer = a.name; });
        if (offered) {
            QTRY_COMPARE(answer, QStringLiteral("_result"));
            QCOMPARE(closeCalls, 1);
            QCOMPARE(c.state(), Connection::State::Connected);
        } else {
            QTRY_COMPARE(codes(status), (QStringList{code::ConnectSuccess, code::ConnectClosed}));
            // When the call ends the connection, the server's answer callback has not run by the
            // time the client reports the closing.
            QVERIFY(answer.isEmpty());
        }
    }

    void noAnswerTimesOut()
    {
        // A server that takes the socket and never answers the handshake.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        clk::VirtualClock clock;
        // The clock is installed before the connection exists, so that the connect timeout is
        // counted in virtual time. Socket events still come from the real event loop, which is why
        // Handshaking is awaited before time is moved.
        clk::Clock::install(&clock);
        Connection c;
        QSignalSpy status(&c, &Connection::status);
        c.connect(QStringLiteral("rtmp://127.0.0.1:%1/depo").arg(silent.serverPort()));
        QTRY_COMPARE(c.state(), Connection::State::Handshaking);
        // One millisecond short of the limit nothing may be reported, and the last millisecond
        // must bring the failure. The checks after it do not wait, so the timeout has to fire from
        // inside advance().
        clock.advance(c.settings().connectTimeoutMs - 1);
        QVERIFY(status.isEmpty());
        clock.advance(1);
        clk::Clock::install(nullptr);
        QCOMPARE(codes(status), QStringList{code::ConnectFailed});
        QCOMPARE(c.state(), Connection::State::Closed);
    }

    void deletedFromItsOwnStatusSignal()
    {
        m_server->addApplication(QStringLiteral("shut")).rejectConnects(QStringLiteral("no"));
        auto *c = new Connection;
        QPointer<Connection> watch(c);
        // The receiver deletes the sender while its signal is still being emitted, so the
        // connection must not touch its own members after emitting status. QPointer turns null
        // when the object is destroyed, which is how the test sees it happen.
        QObject::connect(c, &Connection::status, c, [c](const StatusEvent &) { delete c; });
        c->connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("shut")));
        QTRY_VERIFY(watch.isNull());
        QTest::qWait(20); // the link goes on a later turn, without touching the connection
    }

    void destroyedConnectionCallsNobody()
    {
        auto *c = new Connection;
        QSignalSpy status(c, &Connection::status);
        c->connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        QTRY_COMPARE(codes(status), QStringList{code::ConnectSuccess});
        bool called = false;
        bool stateSignal = false;
        // The event loop does not run between this call and the delete, so the call is certain to
        // be pending when the connection goes. Both callbacks set the same flag, so neither a
        // result nor a failure may be delivered.
        c->call(QStringLiteral("slow"), Responder{[&](const Value &) { called = true; }, [&](const Value &) { called = true; }});
        // No context object is given, so a stateChanged emitted during destruction would be
        // noticed too.
        QObject::connect(c, &Connection::stateChanged, [&] { stateSignal = true; });
        delete c; // the owner of the responder's captures may be going too
        QTest::qWait(50);
        QVERIFY(!called);
        QVERIFY(!stateSignal);
    }

    void callsWhenNotConnectedFailLater()
    {
        Connection c;
        Value failure;
        // A connection that was never opened reports the failure through the error callback, with
        // the same code that calls get when the server drops the link.
        c.call(QStringLiteral("add"), Responder{{}, [&](const Value &v) { failure = v; }}, {1.0});
        QVERIFY(failure.isUndefined()); // not from inside call()
        QTRY_COMPARE(failure["code"].toString(), QString(code::CallFailed));
    }

    void serverDropFailsPendingCalls()
    {
        m_server->findApplication(QStringLiteral("depo"))->onCall(QStringLiteral("hang"),
            [](mediaserver::ServerClient &client, const QList<Value> &) {
                // The client is dropped while its call is being handled. The result returned next
                // must not reach the caller, which is to see a failure instead.
                client.close();
                return mediaserver::CallAnswer::result();
            });
        Connection c;
        QSignalSpy status(&c, &Connection::status);
        c.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        QTRY_COMPARE(codes(status), QStringList{code::ConnectSuccess});
        Value failure;
        c.call(QStringLiteral("hang"), Responder{[](const Value &) {}, [&](const Value &v) { failure = v; }});
        QTRY_COMPARE(codes(status), (QStringList{code::ConnectSuccess, code::ConnectClosed}));
        // Not awaited: pending calls have to be failed by the time the closing is seen.
        QCOMPARE(failure["code"].toString(), QString(code::CallFailed));
    }

    void remapPointsAddressesAtLoopback()
    {
        Connection c;
        ConnectionSettings s = c.settings();
        // The address below names no port, so it stands for RTMP's default, 1935, which this rule
        // sends to the test server. The host name then needs no lookup.
        s.remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("127.0.0.1"), m_server->rtmpPort());
        c.setSettings(s);
        QSignalSpy status(&c, &Connection::status);
        c.connect(QStringLiteral("rtmp://media.example.com/depo"));
        QTRY_COMPARE(codes(status), QStringList{code::ConnectSuccess});
        // The server sees the address as the client wrote it.
        auto *server = m_server->findApplication(QStringLiteral("depo"))->clients().value(0);
        QCOMPARE(server->connectCommand().object["tcUrl"].toString(), QStringLiteral("rtmp://media.example.com/depo"));
    }

    void sharedObjectBetweenTwoClients()
    {
        Connection a, b;
        QSignalSpy sa(&a, &Connection::status), sb(&b, &Connection::status);
        a.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        b.connect(m_server->url(QStringLiteral("rtmpt"), QStringLiteral("depo")));
        SharedObject oa(QStringLiteral("fileshareData"), false), ob(QStringLiteral("fileshareData"), false);
        // Subscribing is accepted while the connections are still being set up. It completes
        // later, when isConnected() turns true.
        QVERIFY(oa.connect(&a));
        QVERIFY(ob.connect(&b));
        QTRY_VERIFY(oa.isConnected() && ob.isConnected());
        QSignalSpy syncA(&oa, &SharedObject::sync), syncB(&ob, &SharedObject::sync);
        oa.setProperty(QStringLiteral("file1"), Value::record({{"name", "a.pdf"}}));
        QTRY_VERIFY(!syncB.isEmpty() && ob.property(QStringLiteral("file1"))["name"].toString() == QLatin1String("a.pdf"));
        QTRY_VERIFY(!syncA.isEmpty());
        const auto mine = syncA.last().at(0).value<QList<SyncChange>>();
        // The writer hears of its own change as Success, once the server has taken it.
        QCOMPARE(mine.last().code, SyncChange::Code::Success);
        MethodTable handlers;
        QStringList said;
        // Both objects share this table and this list, so a message delivered to each of them
        // leaves two entries.
        handlers.on(QStringLiteral("say"), [&](const QList<Value> &args) { said << args.value(0).toString(); return Value(); });
        oa.setClient(&handlers);
        ob.setClient(&handlers);
        ob.send(QStringLiteral("say"), {QStringLiteral("hi")});
        QTRY_COMPARE(said, (QStringList{"hi", "hi"})); // every subscriber, the sender too
        ob.removeProperty(QStringLiteral("file1"));
        QTRY_VERIFY(!oa.data().contains(u"file1"));
        auto *held = m_server->findApplication(QStringLiteral("depo"))->sharedObject(QStringLiteral("fileshareData"));
        QVERIFY(held);
        QCOMPARE(held->subscriberCount(), 2);
        ob.close();
        // The other object is still subscribed, so the count falls from 2 to 1.
        QTRY_COMPARE(held->subscriberCount(), 1);
        QVERIFY(!ob.isConnected());
    }

    void sharedObjectEarlyWritesAndRefusals()
    {
        auto &app = *m_server->findApplication(QStringLiteral("depo"));
        auto *held = app.useSharedObject(QStringLiteral("flvPos"), true);
        held->setSlot(QStringLiteral("pos"), 5.0);
        held->setSlot(QStringLiteral("locked"), 1.0);
        // Returning false refuses a client's write. Here "mine" passes and "locked" does not.
        held->setWriteFilter([](mediaserver::ServerClient &, const QString &slot, const Value &) {
            return slot != QLatin1String("locked");
        });
        Connection c;
        SharedObject so(QStringLiteral("flvPos"), true);
        QSignalSpy sync(&so, &SharedObject::sync);
        so.setProperty(QStringLiteral("mine"), 1.0); // before the subscription
        QVERIFY(so.connect(&c));
        c.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        QTRY_COMPARE(held->slot(QStringLiteral("mine")).toDouble(), 1.0);
        QTRY_VERIFY(!sync.isEmpty() && sync.last().at(0).value<QList<SyncChange>>().last().code == SyncChange::Code::Success);
        QCOMPARE(so.property(QStringLiteral("mine")).toDouble(), 1.0); // kept through the first sync's clear
        QCOMPARE(so.property(QStringLiteral("pos")).toDouble(), 5.0);
        // Emptied so that the count of one below covers only the answer to the refused write.
        sync.clear();
        so.setProperty(QStringLiteral("locked"), 9.0);
        QCOMPARE(so.property(QStringLiteral("locked")).toDouble(), 9.0); // local at once
        QTRY_COMPARE(sync.size(), 1);
        const auto refused = sync.at(0).at(0).value<QList<SyncChange>>();
        QCOMPARE(refused.value(0).code, SyncChange::Code::Reject);
        QCOMPARE(refused.value(0).name, QStringLiteral("locked"));
        // The slot goes from 1 to 9 locally and back to 1. The old value must already be restored
        // when the sync signal arrives, since nothing is awaited here.
        QCOMPARE(so.property(QStringLiteral("locked")).toDouble(), 1.0); // the server's value back
        // A second object of the same name and persistence on one connection is refused.
        SharedObject twin(QStringLiteral("flvPos"), true);
        QVERIFY(!twin.connect(&c));
    }

    void publishRelayedToPlayer()
    {
        Connection pub, play;
        QSignalSpy sp(&pub, &Connection::status), sq(&play, &Connection::status);
        pub.connect(m_server->url(QStringLiteral("rtmpe"), QStringLiteral("depo")));
        play.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        Stream out(&pub), in(&play);
        TagSource mic;
        QSignalSpy outStatus(&out, &Stream::status), inStatus(&in, &Stream::status);
        // Publishing is requested before the connection is up, so the stream has to hold the
        // request until it can be sent.
        out.publish(QStringLiteral("witness"));
        out.attachAudio(&mic);
        QTRY_VERIFY(codes(outStatus).contains(code::PublishStart));
        in.play(QStringLiteral("witness"));
        QTRY_VERIFY(codes(inStatus).contains(code::PlayStart));
        QSignalSpy audio(&in, &Stream::audioTag);
        // Written directly, the tags keep their own times (an attached source's
        // go on the stream's clock), up to and past the extended form.
        for (quint32 ts : {0u, 20u, 0xFFFFFFu, 0x1000010u})
            out.writeTag(FlvTag{FlvTag::Audio, ts, QByteArray::fromHex("b2") + QByteArray(40, 'x')});
        // RTMP's basic timestamp field has three bytes, and 0xFFFFFF in it means that a four-byte
        // extended one follows. The third tag is thus the first value needing the extended form,
        // and 0x1000010 lies 17 past it.
        QTRY_COMPARE(audio.size(), 4);
        QCOMPARE(audio.at(3).at(0).value<FlvTag>().timestamp, 0x1000010u);
        // A player that switched audio off before playing tells the server so.
        Stream muted(&play);
        muted.receiveAudio(false);
        muted.play(QStringLiteral("witness"));
        // The count of one belongs to the muted stream, as the other player switches its audio off
        // only further down.
        QTRY_COMPARE(m_server->record().named(QStringLiteral("receiveAudio"), mediaserver::TrafficEntry::In).size(), 1);
        // The codec id is the upper half of an audio tag's first byte: 0xb2 gives 0xb, which is
        // 11.
        QCOMPARE(audio.at(3).at(0).value<FlvTag>().codecId(), 11);
        // Detached: nothing more goes out; receiving audio off: nothing comes in.
        out.attachAudio(nullptr);
        emit mic.tag(FlvTag{FlvTag::Audio, 0x1000020u, QByteArray::fromHex("b2")});
        in.receiveAudio(false);
        out.writeTag(FlvTag{FlvTag::Audio, 0x1000030u, QByteArray::fromHex("b2")});
        // An absence gives no signal to wait for, so the loop runs for a fixed time. The count
        // must still be the four tags from the loop above.
        QTest::qWait(100);
        QCOMPARE(audio.size(), 4);
    }

    void acknowledgesWhatItReceives()
    {
        Connection pub, play;
        pub.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        play.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        Stream out(&pub), in(&play);
        QSignalSpy inStatus(&in, &Stream::status), video(&in, &Stream::videoTag);
        out.publish(QStringLiteral("big"));
        in.play(QStringLiteral("big"));
        QTRY_VERIFY(codes(inStatus).contains(code::PlayStart));
        // Past the server's 2500000-byte window.
        for (int i = 0; i < 60; ++i)
            out.writeTag(FlvTag{FlvTag::Video, quint32(i * 40), QByteArray(1, 0x12) + QByteArray(50000, char(i))});
        // Sixty tags of 50001 bytes make 3000060. The window of 2500000 is passed with the
        // fiftieth, at 2500050, so at least one acknowledgement is due from the player.
        QTRY_COMPARE(video.size(), 60);
        QCOMPARE(video.last().at(0).value<FlvTag>().data.size(), 50001);
        QTRY_VERIFY(m_server->record().count(msg::Acknowledgement, mediaserver::TrafficEntry::In) >= 1);
    }

    void playerControls()
    {
        Connection pub, play;
        pub.connect(m_server->url(QStringLiteral("rtmp"), QStringLiteral("depo")));
        play.connect(m_server->url(QStringLiteral("rtmpt"), QStringLiteral("depo")));
        Stream out(&pub), in(&play);
        QSignalSpy outStatus(&out, &Stream::status), inStatus(&in, &Stream::status);
        QSignalSpy meta(&in, &Stream::metaData), video(&in, &Stream::videoTag);
        out.publish(QStringLiteral("exhibitCam"));
        QTRY_VERIFY(codes(outStatus).contains(code::PublishStart));
        in.play(QStringLiteral("exhibitCam"));
        // Ten frames a second means at least 100 ms between frames. It is set before playback has
        // started, so the stream must keep it until then.
        in.setReceiveVideoFps(10);
        QTRY_VERIFY(codes(inStatus).contains(code::PlayStart));
        out.send(QStringLiteral("@setDataFrame"), {QStringLiteral("onMetaData"), Value::record({{"width", 640.0}})});
        QTRY_COMPARE(meta.size(), 1);
        // The player gets the record alone: the "@setDataFrame" wrapper and the "onMetaData" name
        // are gone from the signal's first argument.
        QCOMPARE(meta.at(0).at(0).value<Value>()["width"].toDouble(), 640.0);
        // 30 frames a second, a key frame every tenth.
        for (int i = 0; i < 60; ++i)
            out.writeTag(FlvTag{FlvTag::Video, quint32(i * 33), QByteArray(1, char(i % 10 == 0 ? 0x12 : 0x22)) + "frame"});
        // The final frame, at 59 * 33 = 1947, may itself be dropped by the rate limit, so any
        // frame from 1847 on counts as the end of the run.
        QTRY_VERIFY(!video.isEmpty() && video.last().at(0).value<FlvTag>().timestamp >= 59 * 33 - 100);
        int keys = 0;
        // Starts far enough back for the first frame to pass the gap check whatever its kind.
        // Being signed 64-bit, it also keeps the subtraction below from wrapping.
        qint64 lastTs = -1000;
        for (const auto &args : video) {
            const auto t = args.at(0).value<FlvTag>();
            if (t.isKeyFrame())
                ++keys;
            else
                QVERIFY2(t.timestamp - lastTs >= 100, qPrintable(t.toString()));
            // Key frames reset the gap as well, though they are exempt from it. After a key frame
            // at 0 the next frame can be 132, as 99 is too early, then 264, and the key frame at
            // 330 follows after only 66.
            lastTs = t.timestamp;
        }
        // Key frames fall on i = 0, 10, 20, 30, 40 and 50, and none may be dropped. With at most
        // two others between them, no more than 18 frames can pass, well under the 30 allowed
        // below.
        QCOMPARE(keys, 6);
        QVERIFY(video.size() < 30);

        in.pause();
        // The paused flag changes at once, ahead of the server's notice.
        QVERIFY(in.isPaused());
        QTRY_VERIFY(codes(inStatus).contains(code::PauseNotify));
        in.resume();
        QTRY_VERIFY(codes(inStatus).contains(code::UnpauseNotify));
        QVERIFY(!in.isPaused());
        in.seek(0);
        QTRY_VERIFY(codes(inStatus).contains(code::SeekNotify));
        // Taken before close(), which resets the stream's id to 0. It is needed to check that
        // deleteStream named this stream.
        const quint32 id = in.streamId();
        in.close();
        QCOMPARE(in.mode(), Stream::Mode::Closed);
        QCOMPARE(in.streamId(), 0u);
        QTRY_COMPARE(m_server->record().named(QStringLiteral("deleteStream"), mediaserver::TrafficEntry::In).size(), 1);
        QVERIFY(m_server->record().named(QStringLiteral("deleteStream"), mediaserver::TrafficEntry::In).first().detail
                    .contains(QString::number(id)));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop without a GUI. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_Connection.moc"
