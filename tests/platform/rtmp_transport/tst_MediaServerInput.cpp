// Broken input from a client: the test media server records what was wrong,
// drops that connection, and keeps serving the next client.
#include "TransportRig.h"
#include "rtmp/ChunkEncoder.h"
#include "rtmp/Command.h"
#include "clock/Clock.h"
#include "rtmp/Handshake.h"
#include "rtmp/TunnelFraming.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

using namespace mediaserver;

class tst_MediaServerInput : public QObject {
    Q_OBJECT
private slots:
    void brokenInputDropsOnlyThatClient_data();
    void brokenInputDropsOnlyThatClient();
    void abandonedTunnelSessionIsClosed();
};

namespace {
// Shakes hands as a client on `socket`, serving the event loop (the server
// runs in this process); false when the server did not answer.
bool shakeHands(QTcpSocket &socket)
{
    // Each turn feeds what has arrived, removes the bytes the handshake used and sends its reply;
    // unused bytes stay in `in` for the next turn.
    rtmp::Handshake hs(rtmp::Handshake::Role::Client, {});
    socket.write(hs.start());
    QByteArray in;
    while (!hs.isDone()) {
        QSignalSpy readable(&socket, &QTcpSocket::readyRead);
        // Waits only when nothing is buffered, since readyRead does not come again for bytes
        // already there.
        if (socket.bytesAvailable() == 0 && !readable.wait(5000))
            return false;
        in += socket.readAll();
        const auto step = hs.feed(in);
        if (step.result == rtmp::Handshake::Result::Error)
            return false;
        in.remove(0, step.used);
        socket.write(step.out);
    }
    return true;
}

// Posts one tunnel request on `socket` and returns the response.
rtmp::TunnelFraming::Http post(QTcpSocket &socket, const QString &path)
{
    // Send one request at a time on a socket: `in` is local, so bytes behind the first response
    // would be lost.
    socket.write(rtmp::TunnelFraming::request("127.0.0.1", path, QByteArray(1, '\0')));
    QByteArray in;
    for (;;) {
        QSignalSpy readable(&socket, &QTcpSocket::readyRead);
        if (socket.bytesAvailable() == 0 && !readable.wait(5000))
            return {};
        in += socket.readAll();
        const auto step = rtmp::TunnelFraming::parseResponse(in, 1 << 20);
        // A parse error ends the loop as well, and a timeout returns an empty message, so callers
        // must check the status or the body.
        if (step.result != rtmp::TunnelFraming::Result::NeedMore)
            return step.message;
    }
}

// Only the basic header is encoded; `rest` goes out as given, which lets a row send header fields
// that make no sense.
QByteArray header(quint8 fmt, quint32 csid, QByteArray rest)
{
    QByteArray out;
    rtmp::ChunkEncoder::writeBasicHeader(out, fmt, csid);
    return out + rest;
}
} // namespace

void tst_MediaServerInput::brokenInputDropsOnlyThatClient_data()
{
    QTest::addColumn<bool>("handshake");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // 1537 bytes are a full first flight of a client, one version byte and 1536 more, so only the
    // version can be wrong.
    QTest::addRow("unknown handshake version") << false << QByteArray(1537, '\x09') << "handshake: ";
    // Type 0: timestamp 0, length 0x100000 (above the 64 KiB cap set below), type 20, stream 0.
    QTest::addRow("declared length above the cap")
        << true << header(0, 3, QByteArray::fromHex("000000" "100000" "14" "00000000") + "abc") << "chunk stream: ";
    // A type-2 header carries just a time delta and takes length, type and stream from the chunk
    // before it. Chunk stream 9 has had none.
    QTest::addRow("type-2 header opening a chunk stream")
        << true << header(2, 9, QByteArray::fromHex("000010") + QByteArray(16, 'x')) << "chunk stream: ";
    // Each row runs on its own connection, so each gets a fresh encoder that remembers no earlier
    // headers.
    rtmp::ChunkEncoder enc;
    QTest::addRow("command before connect")
        << true << enc.encode(rtmp::Command{"createStream", 2, amf::Value::null(), {}}.toMessage(false))
        << "command createStream before connect";
    rtmp::ChunkEncoder enc2;
    // The AMF0 string announces 0x00ff, or 255, bytes, but only one follows.
    QTest::addRow("truncated AMF in connect")
        << true << enc2.encode(rtmp::Message{3, rtmp::msg::CommandAmf0, 0, 0, QByteArray::fromHex("0200ff61")})
        << "RTMP command message";
}

void tst_MediaServerInput::brokenInputDropsOnlyThatClient()
{
    QFETCH(bool, handshake);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    TransportRig rig;
    QVERIFY(rig.listen());
    // The cap is 65536 bytes; the oversized row declares 0x100000, or 1048576, and sends three, so
    // the header alone must cause the drop.
    rig.server.setMaxMessageLength(64 * 1024);
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, rig.server.rtmpPort());
    QSignalSpy connected(&raw, &QTcpSocket::connected);
    QVERIFY(connected.wait(5000));
    if (handshake)
        QVERIFY(shakeHands(raw));
    raw.write(bytes);
    // The server runs in this process and reacts once wait() serves the event loop, so a spy made
    // after the write is in time.
    QSignalSpy gone(&raw, &QTcpSocket::disconnected);
    QVERIFY(gone.wait(5000));

    QStringList errors;
    for (const TrafficEntry &e : rig.server.record().entries())
        if (e.name.startsWith("error: "))
            errors << e.name;
    // Exactly one entry: dropping the client must not be recorded as a further error.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));

    auto next = rig.connect("rtmp");
    QVERIFY(next->connection->isConnected());
}

void tst_MediaServerInput::abandonedTunnelSessionIsClosed()
{
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    // Declared after the clock, so it is destroyed first and uninstalls the clock while that still
    // exists, even when a failed check returns early.
    struct Restore {
        ~Restore() { clk::Clock::install(nullptr); }
    } restore;
    TransportRig rig;
    rig.server.setTunnelIdleLimitMs(30000);
    QVERIFY(rig.listen());
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, rig.server.tunnelPort());
    // The body of the open answer is the session id with a line end.
    const QString id = QString::fromLatin1(post(http, "/open/1").body).trimmed();
    QVERIFY(!id.isEmpty());
    QCOMPARE(post(http, "/idle/" + id + "/1").status, 200);

    // Looks for the closing in the server's traffic record, so a check sends no request that would
    // restart the limit.
    auto idleClosed = [&] {
        for (const TrafficEntry &e : rig.server.record().entries())
            if (e.name.contains("idle, closed"))
                return true;
        return false;
    };
    clock.advance(29999);
    QVERIFY(!idleClosed());
    QCOMPARE(post(http, "/idle/" + id + "/2").status, 200); // a request restarts the limit
    // 59998 ms have now passed since the session opened, but only 29999 since its last request;
    // the next millisecond completes the 30000.
    clock.advance(29999);
    QVERIFY(!idleClosed());
    clock.advance(1);
    QVERIFY(idleClosed());
    // The closed session is gone, so its id is refused like an unknown one.
    QCOMPARE(post(http, "/idle/" + id + "/3").status, 404);
}

QTEST_GUILESS_MAIN(tst_MediaServerInput)
#include "tst_MediaServerInput.moc"
