// The RTMP client layer against the test media server, over each transport:
// connect, calls both ways, shared objects between two clients, a published
// stream relayed to a player; and the refusals (rejected connect, untrusted
// certificate).
#include "TransportRig.h"
#include "rtmp/SharedObject.h"
#include "rtmp/Stream.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mediaserver;
using amf::Value;

// Four tests run once per row of transports(), because Qt Test pairs each of them with the _data
// slot of the same name; the last three pick their protocols themselves. Replies come in through
// the event loop, so the checks on them use the QTRY macros, which keep the loop turning until the
// condition holds or the limit runs out.
class tst_RtmpTransports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void callsBothWays_data() { transports(); }
    void callsBothWays();
    void sharedObjectBetweenTwoClients_data() { transports(); }
    void sharedObjectBetweenTwoClients();
    void publishRelayedToPlayer_data() { transports(); }
    void publishRelayedToPlayer();
    void rejectionCarriesMessage_data() { transports(); }
    void rejectionCarriesMessage();
    void refusedWriteComesBackAsReject();
    void remoteFunctionReachesListedClients();
    void untrustedCertificateIsRefused();

private:
    // Kept out of the slots, so Qt Test does not take it for a test; the _data slots call it.
    void transports();
    // Made afresh by init for each row, so clients, shared objects and the server's traffic record
    // do not carry over from one row to the next.
    std::unique_ptr<TransportRig> m_rig;
};

void tst_RtmpTransports::transports()
{
    QTest::addColumn<QString>("protocol");
    // The name under which the server's record lists the handshake. Only callsBothWays fetches
    // this column; the other tests that use the table need just the protocol.
    QTest::addColumn<QString>("handshake");
    QTest::addRow("rtmp") << "rtmp" << "handshake digest";
    QTest::addRow("rtmpe") << "rtmpe" << "handshake encrypted";
    QTest::addRow("rtmpt") << "rtmpt" << "handshake digest";
    QTest::addRow("rtmps") << "rtmps" << "handshake digest";
}

void tst_RtmpTransports::init()
{
    m_rig = std::make_unique<TransportRig>();
    // When this fails, Qt Test skips the test function for the row, so no test goes on to wait for
    // a server that is not listening.
    QVERIFY2(m_rig->listen(), qPrintable(m_rig->server.errorString()));
}

void tst_RtmpTransports::cleanup()
{
    // Dropped here and not left to the assignment in init, which would build the next rig, server
    // included, while the old one still existed.
    m_rig.reset();
}

void tst_RtmpTransports::callsBothWays()
{
    QFETCH(QString, protocol);
    QFETCH(QString, handshake);
    // value(0) and value(1) fall back to a default Value when an argument is absent, so a short
    // call cannot index past the list.
    m_rig->app.onCall("add", [](ServerClient &, const QList<Value> &args) {
        return CallAnswer::result(Value(args.value(0).toDouble() + args.value(1).toDouble()));
    });
    // The record travels as an extra argument behind the connect object, which is why it is looked
    // up in args further down and not in object.
    auto c = m_rig->connect(protocol, {Value::record({{"UserName", "Ann"}, {"MeetID", 42}})});
    QVERIFY(c->connection->isConnected());
    QCOMPARE(c->statuses.first().code(), QString(rtmp::code::ConnectSuccess));
    QVERIFY(c->serverSide);
    // Encryption is reported apart from the transport: rtmpe is expected as "rtmp" with the flag
    // set, rtmps as "rtmps" with the flag clear, since the flag does not speak of TLS.
    QCOMPARE(c->serverSide->transport(), protocol == "rtmpe" ? QStringLiteral("rtmp") : protocol);
    QCOMPARE(c->serverSide->isEncrypted(), protocol == "rtmpe");
    QVERIFY(!m_rig->server.record().named(handshake).isEmpty());
    // The connect object and the extra argument arrived as sent.
    const rtmp::Command &connect = c->serverSide->connectCommand();
    QCOMPARE(connect.object["app"].toString(), QStringLiteral("meeting/7"));
    QCOMPARE(connect.object["objectEncoding"].toDouble(), 3.0);
    QCOMPARE(connect.args.value(0)["UserName"].toString(), QStringLiteral("Ann"));
    QCOMPARE(c->connection->objectEncoding(), 3);

    // A call with a result, and one the application does not offer.
    Value sum;
    Value failure;
    // A Responder takes the result handler first and the failure handler second. Each call here
    // fills in just the one it expects, so an answer of the wrong kind leaves its variable unset
    // and the wait below runs out.
    c->connection->call("add", rtmp::Responder{[&](const Value &v) { sum = v; }, {}}, {Value(2), Value(40.5)});
    c->connection->call("noSuchCall", rtmp::Responder{{}, [&](const Value &v) { failure = v; }});
    // 2 + 40.5 gives 42.5, which a double holds exactly, so the comparison needs no tolerance.
    QTRY_COMPARE_WITH_TIMEOUT(sum.toDouble(), 42.5, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(failure["code"].toString(), QStringLiteral("NetConnection.Call.Failed"), 5000);

    // A server call into the client with an answer, then one the client lacks:
    // that one raises an asynchronous error and the connection stays open.
    QList<Value> received;
    // What the handler returns travels back as the first argument of the "_result" command that
    // the server's callback receives.
    c->methods->on("receiveGreeting", [&](const QList<Value> &args) {
        received = args;
        return Value("hello back");
    });
    rtmp::Command answer;
    c->serverSide->call("receiveGreeting", {Value("hello"), Value(7.0)}, [&](const rtmp::Command &a) { answer = a; });
    // The name stays empty until the callback has stored the command, so waiting for "_result"
    // covers both the arrival and the kind of answer.
    QTRY_COMPARE_WITH_TIMEOUT(answer.name, QStringLiteral("_result"), 5000);
    QCOMPARE(answer.args.value(0).toString(), QStringLiteral("hello back"));
    QCOMPARE(received, (QList<Value>{Value("hello"), Value(7.0)}));
    c->serverSide->call("receiveNothing", {});
    QTRY_COMPARE_WITH_TIMEOUT(c->asyncErrors.size(), 1, 5000);
    // The error text has to carry the name of the method that was asked for, or a missing handler
    // could not be traced.
    QVERIFY(c->asyncErrors.first().contains("receiveNothing"));
    sum = Value();
    // The same call again, now expecting 1 + 1 = 2, shows that calls still get through after the
    // asynchronous error.
    c->connection->call("add", rtmp::Responder{[&](const Value &v) { sum = v; }, {}}, {Value(1), Value(1)});
    QTRY_COMPARE_WITH_TIMEOUT(sum.toDouble(), 2.0, 5000);
    QVERIFY(c->connection->isConnected());

    // A server-side close reaches the client as Closed.
    c->serverSide->close();
    // The first entry stays the ConnectSuccess checked at the start, so the close is looked for at
    // the end of the list.
    QTRY_COMPARE_WITH_TIMEOUT(c->statuses.last().code(), QString(rtmp::code::ConnectClosed), 5000);
}

void tst_RtmpTransports::sharedObjectBetweenTwoClients()
{
    QFETCH(QString, protocol);
    auto a = m_rig->connect(protocol);
    auto b = m_rig->connect(protocol);
    QVERIFY(a->connection->isConnected() && b->connection->isConnected());

    // The shared name is what joins the two local objects to one object on the server; true asks
    // for a persistent one, which the end of this test depends on.
    rtmp::SharedObject soA("stenoLine", true);
    rtmp::SharedObject soB("stenoLine", true);
    // The spies are in place before connect, so the first sync of each side cannot be missed.
    QSignalSpy syncA(&soA, &rtmp::SharedObject::sync);
    QSignalSpy syncB(&soB, &rtmp::SharedObject::sync);
    QVERIFY(soA.connect(a->connection.get()));
    QVERIFY(soB.connect(b->connection.get()));
    QTRY_VERIFY_WITH_TIMEOUT(syncA.size() >= 1 && syncB.size() >= 1, 5000);
    // The syncs of joining are dropped, so that first() below is the answer to the write and not
    // to the connect.
    syncA.clear();
    syncB.clear();

    const Value line = Value::record({{"buffer", "Q. Good morning."}, {"pagenum", 3}, {"linenum", 12}});
    soA.setProperty("line", line);
    QTRY_VERIFY_WITH_TIMEOUT(!syncA.isEmpty() && !syncB.isEmpty(), 5000);
    // One write shows differently on each side: the writer is told Success, the other client gets
    // Change with the slot's name. The signal's single argument is a list of changes, hence
    // first().first().
    const auto changesA = syncA.first().first().value<QList<rtmp::SyncChange>>();
    const auto changesB = syncB.first().first().value<QList<rtmp::SyncChange>>();
    QCOMPARE(changesA.value(0).code, rtmp::SyncChange::Code::Success);
    QCOMPARE(changesB.value(0).code, rtmp::SyncChange::Code::Change);
    QCOMPARE(changesB.value(0).name, QStringLiteral("line"));
    QCOMPARE(soB.property("line"), line);
    // The server's own copy is looked at too, since it is the one that has to outlast both
    // clients.
    ServerSharedObject *server = m_rig->app.sharedObject("stenoLine");
    QVERIFY(server);
    QCOMPARE(server->slot("line"), line);
    QVERIFY(server->version() > 0);

    // A message sent on the object reaches both clients' handlers.
    QList<Value> gotA, gotB;
    rtmp::MethodTable handlerA, handlerB;
    handlerA.on("newLine", [&](const QList<Value> &args) { gotA = args; return Value(); });
    handlerB.on("newLine", [&](const QList<Value> &args) { gotB = args; return Value(); });
    soA.setClient(&handlerA);
    soB.setClient(&handlerB);
    // Sent by the second client and awaited on both, so the sender has to get its own message back
    // through its handler.
    soB.send("newLine", {Value("page 3")});
    QTRY_VERIFY_WITH_TIMEOUT(!gotA.isEmpty() && !gotB.isEmpty(), 5000);
    QCOMPARE(gotA.value(0).toString(), QStringLiteral("page 3"));

    // A persistent object outlives its subscribers: a later client gets the slot.
    soA.close();
    soB.close();
    a->connection->close();
    b->connection->close();
    auto c = m_rig->connect(protocol);
    rtmp::SharedObject soC("stenoLine", true);
    QVERIFY(soC.connect(c->connection.get()));
    // Nobody writes the slot again, so its value can only have come from what the server kept.
    QTRY_COMPARE_WITH_TIMEOUT(soC.property("line"), line, 5000);
}

void tst_RtmpTransports::publishRelayedToPlayer()
{
    QFETCH(QString, protocol);
    auto publisher = m_rig->connect(protocol);
    auto player = m_rig->connect(protocol);
    QVERIFY(publisher->connection->isConnected() && player->connection->isConnected());

    rtmp::Stream out(publisher->connection.get());
    QSignalSpy outStatus(&out, &rtmp::Stream::status);
    out.publish("user17");
    // The player starts after the publish is confirmed, so that the stream exists when play asks
    // for it.
    QTRY_VERIFY_WITH_TIMEOUT(!outStatus.isEmpty(), 5000);
    QCOMPARE(outStatus.first().first().value<rtmp::StatusEvent>().code(), QString(rtmp::code::PublishStart));

    rtmp::Stream in(player->connection.get());
    QList<rtmp::FlvTag> audio, video;
    // The handlers are attached before play, so a tag relayed early would still be counted.
    connect(&in, &rtmp::Stream::audioTag, this, [&](const rtmp::FlvTag &t) { audio.append(t); });
    connect(&in, &rtmp::Stream::videoTag, this, [&](const rtmp::FlvTag &t) { video.append(t); });
    QSignalSpy inStatus(&in, &rtmp::Stream::status);
    in.play("user17");
    // A data message going out from the server is the cue that the player is being served. Live
    // tags are not written before it, because they might pass before the player has joined.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->server.record().count(rtmp::msg::DataAmf0, TrafficEntry::Out) > 0, 5000);

    // Timestamps on either side of the 24-bit limit, and a payload larger
    // than one chunk.
    const QList<rtmp::FlvTag> tags{
        {rtmp::FlvTag::Video, 0, QByteArray("\x12", 1) + QByteArray(9000, 'k')},
        {rtmp::FlvTag::Audio, 0, QByteArray("\xb2", 1) + QByteArray(40, 'a')},
        {rtmp::FlvTag::Video, 0xFFFFFE, QByteArray("\x22", 1) + QByteArray(300, 'i')},
        {rtmp::FlvTag::Audio, 0xFFFFFF, QByteArray("\xb2", 1) + QByteArray(40, 'b')},
        {rtmp::FlvTag::Video, 0x1000000, QByteArray("\x22", 1) + QByteArray(300, 'j')},
        {rtmp::FlvTag::Audio, 16800000, QByteArray("\xb2", 1) + QByteArray(40, 'c')},
    };
    // The timestamps 16777214, 16777215 and 16777216 straddle the limit. RTMP keeps 0xFFFFFF in
    // the 24-bit field to announce an extended timestamp, so the long form begins one step before
    // the number itself stops fitting.
    for (const rtmp::FlvTag &t : tags)
        out.writeTag(t);
    QTRY_VERIFY_WITH_TIMEOUT(audio.size() == 3 && video.size() == 3, 5000);
    // Video has the even places and audio the odd ones. The kinds are compared apart, so order is
    // required within each kind but not between them.
    QCOMPARE(video, (QList<rtmp::FlvTag>{tags[0], tags[2], tags[4]}));
    QCOMPARE(audio, (QList<rtmp::FlvTag>{tags[1], tags[3], tags[5]}));
    QStringList codes;
    // Play may report more than one status, so PlayStart is sought anywhere among them, and a
    // failure prints the codes that did come.
    for (const QList<QVariant> &s : inStatus)
        codes << s.first().value<rtmp::StatusEvent>().code();
    QVERIFY2(codes.contains(rtmp::code::PlayStart), qPrintable(codes.join(',')));

    // Switching received video off at the server leaves audio only.
    in.receiveVideo(false);
    // The server must have received the command before the next video tag is written, or that tag
    // could still be relayed rightly and spoil the count.
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->server.record().named("receiveVideo", TrafficEntry::In).isEmpty(), 5000);
    // The video tag goes ahead of the audio one. Once the later audio has arrived, a relayed video
    // tag should have arrived as well, so a count still at 3 means something.
    out.writeTag({rtmp::FlvTag::Video, 16800040, QByteArray("\x22", 1) + QByteArray(10, 'v')});
    out.writeTag({rtmp::FlvTag::Audio, 16800041, QByteArray("\xb2", 1) + QByteArray(10, 'd')});
    QTRY_COMPARE_WITH_TIMEOUT(audio.size(), 4, 5000);
    QCOMPARE(video.size(), 3);

    // The publisher leaving tells the player.
    out.close();
    QTRY_VERIFY_WITH_TIMEOUT(inStatus.last().first().value<rtmp::StatusEvent>().code()
                                 == QString(rtmp::code::PlayUnpublishNotify),
                             5000);
}

void tst_RtmpTransports::rejectionCarriesMessage()
{
    QFETCH(QString, protocol);
    // A client that sends no password is refused as well, since an absent value does not compare
    // equal to "right".
    m_rig->app.setConnectPolicy([](ServerClient &, const rtmp::Command &c) {
        return c.args.value(0)["password"].toString() == "right" ? ConnectDecision::accepted()
                                                                 : ConnectDecision::rejected("Wrong meeting password.");
    });
    auto refused = m_rig->connect(protocol, {Value::record({{"password", "wrong"}})});
    QTRY_VERIFY_WITH_TIMEOUT(!refused->statuses.isEmpty(), 5000);
    const rtmp::StatusEvent first = refused->statuses.first();
    QCOMPARE(first.code(), QString(rtmp::code::ConnectRejected));
    // The text given to rejected() comes back inside the status's application object, apart from
    // the code, so the client can show it to the user.
    QCOMPARE(first.application()["message"].toString(), QStringLiteral("Wrong meeting password."));
    QVERIFY(!refused->connection->isConnected());

    auto accepted = m_rig->connect(protocol, {Value::record({{"password", "right"}})});
    QVERIFY(accepted->connection->isConnected());
    // One client after two attempts: the refused one is not counted among the application's
    // clients.
    QCOMPARE(m_rig->app.clients().size(), 1);
}

void tst_RtmpTransports::refusedWriteComesBackAsReject()
{
    auto a = m_rig->connect("rtmp");
    QVERIFY(a->connection->isConnected());
    rtmp::SharedObject so("flvPos", false);
    QSignalSpy sync(&so, &rtmp::SharedObject::sync);
    QVERIFY(so.connect(a->connection.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!sync.isEmpty(), 5000);
    ServerSharedObject *server = m_rig->app.sharedObject("flvPos");
    QVERIFY(server);
    // The server's value goes in before the filter is set, and the client must have seen it before
    // writing. That gives the refused write a known 12.5 to fall back to.
    server->setSlot("pos", Value(12.5));
    server->setWriteFilter([](ServerClient &, const QString &slot, const Value &) { return slot != "pos"; });
    QTRY_COMPARE_WITH_TIMEOUT(so.property("pos"), Value(12.5), 5000);
    // Clears the syncs of joining and of the server's own write, so the next one is the verdict on
    // 99.
    sync.clear();

    so.setProperty("pos", Value(99.0));
    QTRY_VERIFY_WITH_TIMEOUT(!sync.isEmpty(), 5000);
    const auto changes = sync.first().first().value<QList<rtmp::SyncChange>>();
    QCOMPARE(changes.value(0).code, rtmp::SyncChange::Code::Reject);
    // After the Reject the client shows the server's value again and not its own 99.
    QCOMPARE(so.property("pos"), Value(12.5));
    QCOMPARE(server->slot("pos"), Value(12.5));
}

void tst_RtmpTransports::remoteFunctionReachesListedClients()
{
    auto sender = m_rig->connect("rtmp");
    // The target comes in over another transport than the sender, so the call also has to cross
    // from one to the other.
    auto target = m_rig->connect("rtmpt");
    auto bystander = m_rig->connect("rtmp");
    QVERIFY(sender->serverSide && target->serverSide && bystander->serverSide);
    // The ids are set on the server's side of the connections, where the list in the call is
    // matched against them. The sender has none: "u-100" is merely a field of the report.
    target->serverSide->setUserId("u-200");
    bystander->serverSide->setUserId("u-300");
    QList<Value> got;
    int bystanderCalls = 0;
    target->methods->on("receiveAudioVolume", [&](const QList<Value> &args) { got = args; return Value(); });
    bystander->methods->on("receiveAudioVolume", [&](const QList<Value> &) { ++bystanderCalls; return Value(); });

    const Value report = Value::record({{"fromUserID", "u-100"}, {"micVolume", 50}, {"audioType", "headset"}});
    // The arguments are the list of user ids, the method to call there, and the list to hand to
    // it.
    sender->connection->call("remoteFunction", {Value::list({Value("u-200")}), Value("receiveAudioVolume"),
                                                Value::list({report})});
    QTRY_VERIFY_WITH_TIMEOUT(!got.isEmpty(), 5000);
    // The listed client gets the list as its single argument.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first(), Value::list({report}));
    // Read after the target has been served, so the call is known to have been handled by then.
    QCOMPARE(bystanderCalls, 0);
}

void tst_RtmpTransports::untrustedCertificateIsRefused()
{
    auto c = m_rig->connect("rtmps", {}, false);
    QTRY_VERIFY_WITH_TIMEOUT(!c->statuses.isEmpty(), 10000);
    // ConnectFailed and not ConnectRejected: the TLS handshake ends the attempt before any connect
    // command could be sent and answered.
    QCOMPARE(c->statuses.first().code(), QString(rtmp::code::ConnectFailed));
    QVERIFY(!c->connection->isConnected());
    // Nothing of the protocol reached the server.
    QVERIFY(m_rig->server.record().named("connect").isEmpty());
}

QTEST_GUILESS_MAIN(tst_RtmpTransports)
#include "tst_RtmpTransports.moc"
