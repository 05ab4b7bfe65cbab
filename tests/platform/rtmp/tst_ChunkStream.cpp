/*
 * Checks the RTMP chunk layer in both directions. Messages go through ChunkEncoder into one byte
 * buffer and come back through ChunkDecoder, while hand-made chunks play peers that behave
 * differently. decodeAll is the common path: it feeds the buffer in pieces, drops the bytes the
 * decoder has used and collects messages until an error or the end. A decoder keeps its chunk size
 * and the unfinished messages between calls, so the bytes must reach it in order, and a new run
 * needs a new decoder. A sender must encode SetChunkSize before it switches its own encoder.
 */
#include "rtmp/ChunkDecoder.h"
#include "rtmp/ChunkEncoder.h"
#include "rtmp/Control.h"

#include <QtTest>

using namespace rtmp;

namespace {

// Since 7 is odd, the bytes repeat only after 256, so data shifted by one 128-byte chunk is
// noticed: byte 0 is 0x00 and byte 128 is 0x80. The seed makes messages of equal size differ from
// each other.
QByteArray pattern(int n, int seed = 0)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xff);
    return b;
}

// Writes the low 24 bits, high byte first; anything above them is dropped, so callers keep to
// 0xFFFFFF or mask first.
void be24(QByteArray &o, quint32 v)
{
    o.append(char(v >> 16));
    o.append(char(v >> 8));
    o.append(char(v));
}
void be32(QByteArray &o, quint32 v)
{
    o.append(char(v >> 24));
    be24(o, v & 0xffffff);
}

// Hand-made chunk headers, for inputs our encoder never produces.
QByteArray header(quint8 fmt, quint32 csid, quint32 ts, quint32 len = 0, quint8 type = 0, quint32 sid = 0)
{
    QByteArray o;
    ChunkEncoder::writeBasicHeader(o, fmt, csid);
    // For type 0 this field is the timestamp itself, for types 1 and 2 the delta. 0xFFFFFF is the
    // mark for "the full value follows", so the value 0xFFFFFF must be sent in the extended form
    // too, while 0xFFFFFE still fits here.
    if (fmt <= 2)
        be24(o, ts >= 0xFFFFFF ? 0xFFFFFF : ts);
    if (fmt <= 1) {
        be24(o, len);
        o.append(char(type));
    }
    if (fmt == 0) {
        // The stream id goes low byte first, unlike the other numbers in the header.
        for (int i = 0; i < 4; ++i)
            o.append(char(sid >> (8 * i)));
    }
    // Type 3 gets no extended timestamp here; the rows that need one append its four bytes by
    // hand.
    if (fmt <= 2 && ts >= 0xFFFFFF)
        be32(o, ts);
    return o;
}

// Messages completed before an error are kept next to its text, so a test can check both. An empty
// error means that everything was taken.
struct Decoded {
    QList<Message> messages;
    QString error;
};

// Feeds `data` in pieces of `piece` bytes, the way a socket delivers it.
Decoded decodeAll(ChunkDecoder &dec, const QByteArray &data, int piece)
{
    Decoded out;
    QByteArray pending;
    // `piece` must be above zero, or the loop would not move on. The last piece may be shorter, as
    // mid() stops at the end of the data.
    for (qsizetype at = 0; at < data.size(); at += piece) {
        pending.append(data.mid(at, piece));
        // One piece can finish several messages, so the decoder is asked again until it needs more
        // bytes.
        while (true) {
            auto s = dec.decode(pending);
            if (s.result == ChunkDecoder::Result::Error) {
                out.error = s.error;
                return out;
            }
            // This comes before the NeedMore check because the decoder also uses up bytes of a
            // chunk it cannot finish yet.
            pending.remove(0, s.used);
            if (s.result == ChunkDecoder::Result::NeedMore) {
                // The decoder keeps a split header or chunk itself: the
                // socket's bytes are never held back for the next read.
                if (!pending.isEmpty()) {
                    out.error = QStringLiteral("%1 bytes held back").arg(pending.size());
                    return out;
                }
                break;
            }
            out.messages.append(s.message);
        }
    }
    if (!pending.isEmpty())
        out.error = QStringLiteral("%1 bytes left over").arg(pending.size());
    return out;
}

} // namespace

// The decoders differ in their limits: peerInput caps a message at 4000 bytes and
// oversizeFailsBeforeBuffering at 1000, so that short inputs reach the cap, while the other tests
// run with the defaults.
class TestChunkStream : public QObject {
    Q_OBJECT
private slots:
    void basicHeaderBytes_data()
    {
        // With type 1 the top two bits give 0x40. Ids up to 63 fit in the other six bits: 63 gives
        // 0x7f. A 0 there means one more byte holding id - 64, so 319 gives ff; a 1 means two more
        // bytes, low one first, so 320 - 64 = 256 gives 00 01.
        QTest::addColumn<quint32>("csid");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("2 in one byte") << 2u << QByteArray::fromHex("42");
        QTest::addRow("63 in one byte") << 63u << QByteArray::fromHex("7f");
        QTest::addRow("64 in two bytes") << 64u << QByteArray::fromHex("4000");
        QTest::addRow("319 in two bytes") << 319u << QByteArray::fromHex("40ff");
        QTest::addRow("320 in three bytes") << 320u << QByteArray::fromHex("410001");
        QTest::addRow("65599 in three bytes") << 65599u << QByteArray::fromHex("41ffff");
    }
    void basicHeaderBytes()
    {
        QFETCH(quint32, csid);
        QFETCH(QByteArray, bytes);
        QByteArray o;
        ChunkEncoder::writeBasicHeader(o, 1, csid);
        QCOMPARE(o.toHex(), bytes.toHex());
    }

    // Messages through the encoder and back, whole and in pieces of any size.
    void roundTrip_data()
    {
        QTest::addColumn<quint32>("csid");
        QTest::addColumn<QList<quint32>>("timestamps");
        QTest::addColumn<int>("size");
        QTest::addColumn<quint32>("chunkSize");
        const QList<quint32> steady{0, 40, 80, 120};
        QTest::addRow("csid 2, small") << 2u << steady << 10 << 128u;
        QTest::addRow("csid 63, several chunks") << 63u << steady << 300 << 128u;
        // The payload fills its chunk exactly, so no empty continuation chunk may follow. The next
        // row has 129 bytes, which leaves a single byte for the second chunk.
        QTest::addRow("csid 64, exact chunk") << 64u << steady << 128 << 128u;
        QTest::addRow("csid 319, one past a chunk") << 319u << steady << 129 << 128u;
        QTest::addRow("csid 320") << 320u << steady << 1000 << 100u;
        QTest::addRow("csid 65599") << 65599u << steady << 500 << 4096u;
        // A message without payload is complete as soon as its header is, so the decoder must not
        // wait for a further byte.
        QTest::addRow("empty messages") << 3u << steady << 0 << 128u;
        QTest::addRow("timestamps across 0xFFFFFF")
            << 4u << QList<quint32>{0xFFFFF0, 0xFFFFFE, 0xFFFFFF, 0x1000000, 0x1000028} << 300 << 128u;
        // 0x1000000 ms is 16777216 ms, about 4.66 hours. The timestamps are above the 24-bit mark
        // from the start while the steps are only 64 ms, so an absolute value and a delta need
        // different forms.
        QTest::addRow("after 4.66 hours, steady delta")
            << 6u << QList<quint32>{0x1000000, 0x1000040, 0x1000080, 0x10000C0} << 300 << 128u;
        // The steps are 0xFFFFFF, 0xFFFFFF and 0x1000000: the mark itself twice, then one above
        // it.
        QTest::addRow("delta of 0xFFFFFF and above")
            << 5u << QList<quint32>{0, 0xFFFFFF, 0x1FFFFFE, 0x2FFFFFE} << 200 << 128u;
        QTest::addRow("near the 32-bit end") << 7u << QList<quint32>{0xFFFFFF00, 0xFFFFFFFF} << 64 << 128u;
    }
    void roundTrip()
    {
        QFETCH(quint32, csid);
        QFETCH(QList<quint32>, timestamps);
        QFETCH(int, size);
        QFETCH(quint32, chunkSize);
        ChunkEncoder enc;
        QByteArray wire;
        QList<Message> sent;
        if (chunkSize != 128) {
            // The announcement has to go out while the encoder still uses the old size. Were the
            // size changed without it, the decoder would go on looking for a chunk header after
            // every 128 bytes.
            enc.encode(Control::setChunkSize(chunkSize), wire);
            enc.setChunkSize(chunkSize);
        }
        for (int i = 0; i < timestamps.size(); ++i) {
            Message m;
            m.csid = csid;
            m.type = msg::Video;
            m.timestamp = timestamps[i];
            m.streamId = 1;
            m.payload = pattern(size, i);
            enc.encode(m, wire);
            sent << m;
        }
        // Whole, a byte at a time, and pieces that split headers and chunks
        // at every place.
        for (int piece : {int(wire.size()), 1, 2, 5, 13, 131, 4099}) {
            ChunkDecoder dec;
            Decoded got = decodeAll(dec, wire, piece);
            QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
            // The decoder delivers the size announcement like any other message, so it is taken
            // off the front before the lists are compared.
            if (chunkSize != 128) {
                QCOMPARE(got.messages.takeFirst().type, quint8(msg::SetChunkSize));
                QCOMPARE(dec.chunkSize(), chunkSize);
            }
            QCOMPARE(got.messages.size(), sent.size());
            for (int i = 0; i < sent.size(); ++i)
                QCOMPARE(got.messages[i].toString(), sent[i].toString());
            QCOMPARE(got.messages, sent);
            // The count must be the same however the bytes were cut, so none is counted twice when
            // a header is split.
            QCOMPARE(dec.bytesUsed(), quint64(wire.size()));
        }
    }

    // Inputs made by hand: what other peers send, and what they must not.
    void peerInput_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QStringList>("expected"); // "type ts stream bytes" per message
        QTest::addColumn<QString>("error");        // part of the error text, or empty
        // The decoder's length cap is 4000 bytes here.

        const QByteArray p100 = pattern(100), p200 = pattern(200);
        // A type-1 header has no stream id, and there is no earlier message to take it from. The
        // expected stream is 0, and the delta of 33 counts from 0.
        QTest::addRow("fresh chunk stream opened with a type-1 header")
            << header(1, 5, 33, 100, msg::Audio) + p100 << QStringList{"8 33 0 100"} << QString();
        // Types 2 and 3 carry no length, so without an earlier message on the chunk stream nothing
        // tells where the message ends.
        QTest::addRow("fresh chunk stream opened with a type-2 header")
            << header(2, 5, 33) + p100 << QStringList{} << QStringLiteral("opens with a type-2 header");
        QTest::addRow("fresh chunk stream opened with a type-3 header")
            << header(3, 5, 0) + p100 << QStringList{} << QStringLiteral("opens with a type-3 header");
        // 1000, then + 20 = 1020, then + 30 = 1050. The type-3 header has no delta of its own and
        // repeats the last one: 1080.
        QTest::addRow("type 1 then 2 then 3 accumulate deltas")
            << header(0, 4, 1000, 100, msg::Audio, 1) + p100 + header(1, 4, 20, 100, msg::Audio) + p100
                   + header(2, 4, 30) + p100 + header(3, 4, 0) + p100
            << QStringList{"8 1000 1 100", "8 1020 1 100", "8 1050 1 100", "8 1080 1 100"} << QString();
        // With no delta seen so far, the 1000 of the first header is used as one: 1000, 2000,
        // 3000.
        QTest::addRow("type-3 message after a type-0 one takes its timestamp as the delta")
            << header(0, 4, 1000, 100, msg::Audio, 1) + p100 + header(3, 4, 0) + p100 + header(3, 4, 0) + p100
            << QStringList{"8 1000 1 100", "8 2000 1 100", "8 3000 1 100"} << QString();
        // 0x1234567 is 19088743. The message is cut at 128 bytes, and the four timestamp bytes
        // stand before the other 72; taken for payload, they would shift it.
        QTest::addRow("extended timestamp repeated on continuation chunks")
            << header(0, 4, 0x1234567, 200, msg::Video, 1) + p200.left(128) + header(3, 4, 0) + QByteArray::fromHex("01234567")
                   + p200.mid(128)
            << QStringList{"9 19088743 1 200"} << QString();
        // Here payload follows the type-3 header at once: 80 87 8e 95, not 01 23 45 67. Both forms
        // must give the same message.
        QTest::addRow("extended timestamp left out of a continuation chunk")
            << header(0, 4, 0x1234567, 200, msg::Video, 1) + p200.left(128) + header(3, 4, 0) + p200.mid(128)
            << QStringList{"9 19088743 1 200"} << QString();
        // 10 + 16777216 = 16777226, and the type-3 message adds the same delta again: 33554442.
        // Its four extra bytes repeat that delta.
        QTest::addRow("type-3 new message with an extended delta")
            << header(0, 4, 10, 100, msg::Audio, 1) + p100 + header(2, 4, 0x1000000) + p100 + header(3, 4, 0)
                   + QByteArray::fromHex("01000000") + p100
            << QStringList{"8 10 1 100", "8 16777226 1 100", "8 33554442 1 100"} << QString();
        QTest::addRow("timestamp just below the extended mark")
            << header(0, 4, 0xFFFFFE, 100, msg::Audio, 1) + p100 << QStringList{"8 16777214 1 100"} << QString();
        QTest::addRow("declared length above the cap")
            << header(0, 4, 0, 4001, msg::Video, 1) + p100 << QStringList{}
            << QStringLiteral("exceeds the limit");
        QTest::addRow("declared length at the cap is fine until its bytes come")
            << header(0, 4, 0, 4000, msg::Video, 1) << QStringList{}
            << QString(); // nothing delivered, and no error: the rest may still come
        // After 128 of 200 bytes the message is still open, so a header with another length
        // contradicts it and is not the start of a new message.
        QTest::addRow("length changes in mid-message")
            << header(0, 4, 0, 200, msg::Video, 1) + p200.left(128) + header(1, 4, 0, 300, msg::Video) + p100
            << QStringList{} << QStringLiteral("changed from 200 to 300");
        // Control::abort gives only the payload, so a type-0 header on chunk stream 2 is put in
        // front. The abort itself is delivered as "2 0 0 4"; the 128 bytes on chunk stream 4 never
        // are, and the next message there starts afresh.
        QTest::addRow("abort drops the partial message")
            << header(0, 4, 0, 200, msg::Video, 1) + p200.left(128) + Control::abort(4).payload.prepend(header(0, 2, 0, 4, msg::Abort))
                   + header(0, 4, 50, 100, msg::Audio, 1) + p100
            << QStringList{"2 0 0 4", "8 50 1 100"} << QString();
        // 0x400 is 1024, so the 1000 bytes that follow come in one chunk. At the old size a
        // continuation header would be expected after 128.
        QTest::addRow("peer raises its chunk size")
            << header(0, 2, 0, 4, msg::SetChunkSize) + QByteArray::fromHex("00000400") + header(0, 4, 0, 1000, msg::Video, 1)
                   + pattern(1000)
            << QStringList{"1 0 0 4", "9 0 1 1000"} << QString();
        QTest::addRow("chunk size of zero")
            << header(0, 2, 0, 4, msg::SetChunkSize) + QByteArray::fromHex("00000000") << QStringList{}
            << QStringLiteral("chunk size 0");
        // Messages are delivered in the order they are completed: the audio is begun later but
        // finished first.
        QTest::addRow("interleaved chunk streams")
            << header(0, 4, 0, 200, msg::Video, 1) + p200.left(128) + header(0, 5, 7, 100, msg::Audio, 1) + p100
                   + header(3, 4, 0) + p200.mid(128)
            << QStringList{"8 7 1 100", "9 0 1 200"} << QString();
    }
    void peerInput()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        // A type-0 header is at least 12 bytes long, so pieces of 7 split every one of them; the
        // outcome must be the same as for the whole input.
        for (int piece : {int(wire.size()), 7}) {
            ChunkDecoder dec(4000);
            Decoded got = decodeAll(dec, wire, piece);
            QStringList seen;
            // The summary holds the payload's size, not its bytes; roundTrip compares the
            // contents.
            for (const Message &m : got.messages)
                seen << QStringLiteral("%1 %2 %3 %4").arg(m.type).arg(m.timestamp).arg(m.streamId).arg(m.payload.size());
            QCOMPARE(seen, expected);
            if (error.isEmpty())
                QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
            else
                QVERIFY2(got.error.contains(error), qPrintable(got.error));
        }
    }

    void oversizeFailsBeforeBuffering()
    {
        ChunkDecoder dec(1000);
        // Only the header has arrived: the length alone is an error.
        auto s = dec.decode(header(0, 4, 0, 1001, msg::Video, 1));
        QCOMPARE(s.result, ChunkDecoder::Result::Error);
        QVERIFY2(s.error.contains(QLatin1String("1001")), qPrintable(s.error));
    }

    // A peer that opens chunk streams with long messages and never finishes
    // them: the bytes held stop at the cap with an error; finished and
    // aborted messages give their bytes back.
    void heldBytesCappedAcrossChunkStreams()
    {
        ChunkDecoder dec;
        // One byte below the cap for a single message, so each header is acceptable by itself and
        // only the sum over all chunk streams can fail.
        const quint32 big = ChunkDecoder::kDefaultMaxMessageLength - 1;
        QByteArray wire = header(0, 2, 0, 4, msg::SetChunkSize) + QByteArray::fromHex("00100000"); // 1 MiB chunks
        // One finished message, and one unfinished then aborted, first.
        wire += header(0, 3, 0, 1000, msg::Audio, 1) + pattern(1000);
        wire += header(0, 4, 0, big, msg::Video, 1) + pattern(1 << 20);
        wire += header(0, 2, 0, 4, msg::Abort) + QByteArray::fromHex("00000004");
        Decoded got = decodeAll(dec, wire, 4096);
        QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
        // The size announcement, the audio message and the abort. The aborted video is not among
        // them, and its 1 MiB must be given back for the count below to be 0.
        QCOMPARE(got.messages.size(), 3);
        QCOMPARE(dec.heldBytes(), 0u);
        QString error;
        quint32 csid = 5;
        // The same decoder is used throughout, so every round leaves another 1 MiB unfinished. The
        // bound of 64 rounds ends the loop should no error come.
        for (; csid < 5 + 64 && error.isEmpty(); ++csid) {
            got = decodeAll(dec, header(0, csid, 0, big, msg::Video, 1) + pattern(1 << 20), 1 << 20);
            error = got.error;
            QVERIFY(dec.heldBytes() <= ChunkDecoder::kDefaultMaxHeldBytes);
        }
        QVERIFY2(error.contains(QLatin1String("unfinished messages would hold more than 33554432 bytes")), qPrintable(error));
        // Chunk streams 5 to 36 hold 32 MiB, which is just allowed; the next one, 37, brings the
        // error. The loop still counts up once more to 38, and 38 - 5 = 33 rounds.
        QCOMPARE(csid - 5, 33u);
        // The chunk that was refused is not counted: the 32 MiB from before are still held, and no
        // more.
        QCOMPARE(dec.heldBytes(), 32u << 20);
    }

    // The default message cap is below what a header can declare.
    void defaultMessageCapCanFire()
    {
        ChunkDecoder dec;
        // 0xFFFFFF, or 16777215, is the largest length the 24-bit field can hold. A cap at or
        // above it could never be reached by any header.
        auto s = dec.decode(header(0, 4, 0, 0xFFFFFF, msg::Video, 1));
        QCOMPARE(s.result, ChunkDecoder::Result::Error);
        QVERIFY2(s.error.contains(QLatin1String("16777215")), qPrintable(s.error));
        QVERIFY(ChunkDecoder::kDefaultMaxMessageLength < 0xFFFFFF);
    }

    void chunkSizeBothWays()
    {
        // Our side raises its size, the peer's stays: each decoder follows its peer.
        ChunkEncoder ours, theirs;
        // `ours` writes to atPeer and `theirs` to atUs. A SetChunkSize concerns only the direction
        // it travels in.
        ChunkDecoder atPeer, atUs;
        QByteArray up, down;
        ours.encode(Control::setChunkSize(60000), up);
        ours.setChunkSize(60000);
        Message big{3, msg::CommandAmf0, 0, 0, pattern(50000)};
        ours.encode(big, up);
        theirs.encode(big, down);
        const Decoded a = decodeAll(atPeer, up, 4096);
        const Decoded b = decodeAll(atUs, down, 4096);
        QVERIFY(a.error.isEmpty() && b.error.isEmpty());
        QCOMPARE(a.messages.size(), 2);
        QCOMPARE(a.messages[1], big);
        // value(0) gives a default message when the list is empty, so a failure shows as a
        // mismatch and not as an access past the end.
        QCOMPARE(b.messages.value(0), big);
        QCOMPARE(atPeer.chunkSize(), 60000u);
        QCOMPARE(atUs.chunkSize(), 128u);
        // At 128 bytes a chunk, 50000 bytes need 391 chunks and so 390 continuation headers. At
        // 60000 they fit in one, which outweighs the extra announcement.
        QVERIFY(up.size() < down.size()); // fewer chunk headers
    }

    void userControl_data()
    {
        QTest::addColumn<quint16>("event");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<quint32>("extra");
        // Two bytes of event and four of value, big-endian. Only the buffer length has a second
        // number after them: 3000 is 00000bb8.
        QTest::addColumn<QByteArray>("payload");
        QTest::addRow("stream begin") << quint16(msg::StreamBegin) << 1u << 0u << QByteArray::fromHex("000000000001");
        QTest::addRow("stream EOF") << quint16(msg::StreamEof) << 3u << 0u << QByteArray::fromHex("000100000003");
        QTest::addRow("buffer length") << quint16(msg::SetBufferLength) << 1u << 3000u
                                       << QByteArray::fromHex("00030000000100000bb8");
        QTest::addRow("ping request") << quint16(msg::PingRequest) << 0x12345678u << 0u << QByteArray::fromHex("000612345678");
        QTest::addRow("ping response") << quint16(msg::PingResponse) << 0xFFFFFFFFu << 0u << QByteArray::fromHex("0007ffffffff");
    }
    void userControl()
    {
        QFETCH(quint16, event);
        QFETCH(quint32, value);
        QFETCH(quint32, extra);
        QFETCH(QByteArray, payload);
        const UserControl e{event, value, extra};
        const Message m = Control::userControl(e);
        QCOMPARE(m.type, quint8(msg::UserControl));
        QCOMPARE(m.payload.toHex(), payload.toHex());
        auto back = Control::readUserControl(m);
        QVERIFY(back.ok());
        QCOMPARE(back->toString(), e.toString());
        // Every shorter payload is refused, not read past its end.
        for (int n = 0; n < payload.size(); ++n) {
            // All lengths from 0 up to one byte short are tried. For the buffer length this
            // includes 6 bytes, which would be a complete payload for the other events.
            Message cut = m;
            cut.payload.truncate(n);
            QVERIFY(!Control::readUserControl(cut).ok());
        }
    }

    void controlValues()
    {
        QCOMPARE(Control::windowAckSize(2500000).payload.toHex(), QByteArray("002625a0"));
        QCOMPARE(Control::peerBandwidth(2500000, Control::Dynamic).payload.toHex(), QByteArray("002625a002"));
        // The top bit of a chunk size has to be zero on the wire, so the largest argument comes
        // out as 7fffffff.
        QCOMPARE(Control::setChunkSize(0xFFFFFFFF).payload.toHex(), QByteArray("7fffffff"));
        QCOMPARE(*Control::readValue(Control::acknowledgement(123456)), 123456u);
        // The value takes four bytes, and three must give an error and not a number made from what
        // is there.
        Message shortAck{2, msg::Acknowledgement, 0, 0, QByteArray(3, '\0')};
        QVERIFY(!Control::readValue(shortAck).ok());
    }
};

// No test here uses sockets or timers; the pieces in decodeAll stand in for network reads, so the
// results do not depend on timing.
QTEST_GUILESS_MAIN(TestChunkStream)
#include "tst_ChunkStream.moc"
