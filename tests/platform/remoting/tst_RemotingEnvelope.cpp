// The wire form of remote calls, without sockets: what the client writes is
// what a gateway reads, the gateway's answers decode to results and faults,
// and broken packets give errors that say what and where.
#include "remoting/RemotingEnvelope.h"

#include <QtEndian>
#include <QtTest>

using remoting::RemotingEnvelope;
using remoting::RemotingRequest;

namespace {

// The message id and response URI are fixed, so a test can look for them in the bytes and in the
// decoded answer. "/7" differs from the "/1" of the hand-made packets.
RemotingRequest sampleRequest(QList<amf::Value> args)
{
    RemotingRequest r;
    r.service = QStringLiteral("meeting.Guest");
    r.method = QStringLiteral("getAccount");
    r.arguments = std::move(args);
    r.messageId = QStringLiteral("5D8C3A1E-0000-4000-8000-000000000001");
    r.responseUri = QStringLiteral("/7");
    return r;
}

// AMF packets are big-endian whatever the machine is: u16(3) gives the bytes 00 03.
QByteArray u16(quint16 v)
{
    QByteArray b(2, 0);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

// The length counts bytes, not characters, and no type marker is written. This is the form of
// URIs, header names and object keys; a string value needs an 0x02 in front. The 16-bit length
// limits the text to 65535 bytes.
QByteArray utf(const QByteArray &s)
{
    return u16(quint16(s.size())) + s;
}

} // namespace

// Two kinds of test complement each other. Round trips pair the client's half (encodeRequest,
// decodeAnswer) with the gateway's (decodeRequest, encodeResult, encodeFault), but would miss an
// error made alike on both sides. The byte-level tests, with packets built by the helpers above,
// catch that.
class TestRemotingEnvelope : public QObject {
    Q_OBJECT
private slots:
    void requestWireForm()
    {
        const QByteArray packet = RemotingEnvelope::encodeRequest(sampleRequest({QStringLiteral("acme.example")}));
        // Version 3, no headers, one message to "null" answering at "/7".
        QCOMPARE(packet.left(6), u16(3) + u16(0) + u16(1));
        // The offsets add up from the 6-byte start: "null" takes 2 + 4 bytes and ends at 12, "/7"
        // takes 2 + 2 and ends at 16, and the 4-byte body length ends at 20, where the body
        // begins.
        QCOMPARE(packet.mid(6, 6), utf("null"));
        QCOMPARE(packet.mid(12, 4), utf("/7"));
        const quint32 bodyLength = qFromBigEndian<quint32>(packet.constData() + 16);
        // The declared length must cover exactly the rest of the packet, with nothing missing and
        // nothing trailing.
        QCOMPARE(qsizetype(bodyLength), packet.size() - 20);
        // A one-element strict array switching to AMF3 for the message.
        QCOMPARE(packet.mid(20, 6), QByteArray("\x0A\x00\x00\x00\x01\x11", 6));
        QVERIFY(packet.contains("flex.messaging.messages.RemotingMessage"));
    }

    void requestRoundTrip_data()
    {
        QTest::addColumn<QList<amf::Value>>("args");
        QTest::addRow("no arguments") << QList<amf::Value>{};
        QTest::addRow("texts and numbers in order")
            << QList<amf::Value>{QStringLiteral("meeting"), 42, 2.5, true, QStringLiteral("fault")};
        QTest::addRow("a record and a list") << QList<amf::Value>{
            amf::Value::record({{"Meet_ID", 12}, {"props", amf::Value::list({QStringLiteral("a"), QStringLiteral("b")})}}),
            amf::Value::list({QStringLiteral("x@example.com")})};
        // Here characters and bytes differ: 14 characters become 19 bytes in UTF-8, so a length
        // taken from the wrong one would cut the text.
        QTest::addRow("non-ASCII text") << QList<amf::Value>{QStringLiteral("Zoë Ångström ✓")};
    }
    void requestRoundTrip()
    {
        QFETCH(QList<amf::Value>, args);
        const RemotingRequest sent = sampleRequest(args);
        auto got = RemotingEnvelope::decodeRequest(RemotingEnvelope::encodeRequest(sent));
        QVERIFY2(got.ok(), qPrintable(got.ok() ? QString() : got.error()));
        QCOMPARE(got->destination, QStringLiteral("amfphp"));
        QCOMPARE(got->channelId, QStringLiteral("ctamf"));
        QCOMPARE(got->service, sent.service);
        QCOMPARE(got->method, sent.method);
        QCOMPARE(got->messageId, sent.messageId);
        QCOMPARE(got->responseUri, sent.responseUri);
        // The sizes are compared first because at(i) in the loop must not go past the end of the
        // decoded list.
        QCOMPARE(got->arguments.size(), args.size());
        for (int i = 0; i < args.size(); ++i)
            QVERIFY2(got->arguments.at(i) == args.at(i), qPrintable(got->arguments.at(i).debugString()));
    }

    void answersDecode()
    {
        // The answers are built from the request, since they have to refer back to its message id.
        const RemotingRequest req = sampleRequest({});
        const amf::Value rows = amf::Value::list({amf::Value::record({{"Acc_Domain", "acme"}, {"Meet_ID", 3}})});
        auto result = RemotingEnvelope::decodeAnswer(RemotingEnvelope::encodeResult(req, rows, QStringLiteral("ACK-1")));
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error()));
        QVERIFY(!result->isFault);
        QVERIFY2(result->result == rows, qPrintable(result->result.debugString()));
        // An answer carries two ids: its own, and as correlation id the one of the request it
        // belongs to. Mixing them up would pass unnoticed if both were the same here.
        QCOMPARE(result->messageId, QStringLiteral("ACK-1"));
        QCOMPARE(result->correlationId, req.messageId);

        // The detail contains '#' and must come back whole, not split at that character.
        const remoting::RemotingFault fault{QStringLiteral("AMFPHP_RUNTIME_ERROR"), QStringLiteral("No such meeting"),
                                            QStringLiteral("/var/www/amfphp/Main.php#12#lookup")};
        auto error = RemotingEnvelope::decodeAnswer(RemotingEnvelope::encodeFault(req, fault, QStringLiteral("ERR-1")));
        QVERIFY2(error.ok(), qPrintable(error.ok() ? QString() : error.error()));
        QVERIFY(error->isFault);
        QCOMPARE(error->fault.toString(), fault.toString());
    }

    // A plain AMF0 "/1/onStatus" answer (no messaging classes) is a fault too.
    void plainStatusAnswerIsAFault()
    {
        // An AMF0 object by hand: marker 0x03, then keys without a marker, each followed by a
        // string value with marker 0x02, and at the end an empty key with 0x09. The QByteArray
        // lengths are explicit because a zero byte would otherwise end the literal.
        QByteArray body = QByteArray("\x03", 1) + utf("faultString") + QByteArray("\x02", 1) + utf("Session expired")
            + utf("faultDetail") + QByteArray("\x02", 1) + utf("a#b") + QByteArray("\x00\x00\x09", 3);
        // The version is 0 here, not 3, so the decoder has to take both.
        const QByteArray packet = u16(0) + u16(0) + u16(1) + utf("/1/onStatus") + utf("null") + u32(quint32(body.size())) + body;
        auto a = RemotingEnvelope::decodeAnswer(packet);
        QVERIFY2(a.ok(), qPrintable(a.ok() ? QString() : a.error()));
        QVERIFY(a->isFault);
        QCOMPARE(a->fault.faultString, QStringLiteral("Session expired"));
        QCOMPARE(a->fault.faultDetail, QStringLiteral("a#b"));
    }

    void brokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("says");
        // A correct packet up to the body length. The rows that use it are broken only in what
        // they append.
        const QByteArray head = u16(3) + u16(0) + u16(1) + utf("/1/onResult") + utf("null");
        QTest::addRow("empty body") << QByteArray() << QStringLiteral("too short for its version at offset 0");
        // The first two bytes are read as the version: "<h" is 0x3C68, which is neither 0 nor 3.
        QTest::addRow("an HTML page") << QByteArray("<html>Fatal error</html>") << QStringLiteral("unknown packet version");
        QTest::addRow("header count cut") << (u16(3) + QByteArray(1, 0)) << QStringLiteral("header count");
        // The header has its name, its flag byte and a length of 5000, but only 10 bytes follow.
        // The length must be held against what is left before it is used.
        QTest::addRow("header declares more than is there")
            << (u16(3) + u16(1) + utf("Credentials") + QByteArray(1, 0) + u32(5000) + QByteArray(10, 0))
            << QStringLiteral("declares 5000 bytes, 10 left");
        QTest::addRow("no message") << (u16(3) + u16(0) + u16(0)) << QStringLiteral("no message");
        // The URI declares 40 bytes and 5 are there.
        QTest::addRow("message head cut") << (u16(3) + u16(0) + u16(1) + u16(40) + "/1/on")
                                          << QStringLiteral("message head truncated");
        // The 4 bytes are a valid AMF0 string "x", so the declared length alone is at fault.
        QTest::addRow("message longer than the packet")
            << (head + u32(1000) + QByteArray("\x02\x00\x01x", 4)) << QStringLiteral("declares 1000 bytes, 4 left");
        QTest::addRow("body is not AMF") << (head + u32(1) + QByteArray("\xFF", 1)) << QStringLiteral("message body at offset");
        // The body decodes well; it is the target, neither onResult nor onStatus, that leaves the
        // answer without a meaning.
        QTest::addRow("neither result nor fault")
            << (u16(3) + u16(0) + u16(1) + utf("/1/onHello") + utf("null") + u32(4) + QByteArray("\x02\x00\x01x", 4))
            << QStringLiteral("neither a result nor a fault");
    }
    void brokenAnswers()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, says);
        auto a = RemotingEnvelope::decodeAnswer(packet);
        QVERIFY(!a.ok());
        QVERIFY2(a.error().contains(says), qPrintable(a.error()));
    }

    void requestThatIsNotARemotingMessage()
    {
        // Marker, 2-byte length and 5 letters make 8 bytes: sound AMF in a sound packet, so the
        // refusal has to come from looking at the kind of the value.
        const QByteArray body("\x02\x00\x05hello", 8);
        const QByteArray packet = u16(3) + u16(0) + u16(1) + utf("null") + utf("/1") + u32(quint32(body.size())) + body;
        auto r = RemotingEnvelope::decodeRequest(packet);
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(u"not a RemotingMessage"), qPrintable(r.error()));
    }
};

QTEST_GUILESS_MAIN(TestRemotingEnvelope)
#include "tst_RemotingEnvelope.moc"
