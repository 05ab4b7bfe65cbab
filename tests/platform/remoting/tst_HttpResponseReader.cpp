// The HTTP answer reader over bytes: whole answers fed at once, split at every
// byte and a byte at a time read the same; bad answers fail with what and
// where; the header and body caps hold as bytes arrive; an answer cut short
// is an error at every point short of its end.
#include "remoting/HttpResponseReader.h"

#include <QtTest>

using remoting::HttpResponse;
using remoting::HttpResponseReader;
using Result = HttpResponseReader::Result;

namespace {

// What one feeding came to: the last step's result and error, the sum of the bytes the steps used,
// and the response, which is filled in only when the result is Message.
struct Outcome {
    Result result = Result::NeedMore;
    QString error;
    qint64 used = 0;
    HttpResponse response;
};

// Feeds `bytes` in the pieces that `cuts` makes, then ends the connection
// when `close` and the answer is still open.
Outcome feed(HttpResponseReader &reader, QByteArrayView bytes, QList<qsizetype> cuts, bool close = true)
{
    // Cuts are offsets in rising order, and the end of the bytes closes the last piece. With 5
    // bytes, a cut at 2 gives pieces of 2 and 3, and no cuts gives one piece of 5. Empty input
    // still makes one read, of an empty piece.
    cuts.append(bytes.size());
    Outcome out;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        QByteArrayView piece = bytes.sliced(from, cut - from);
        from = cut;
        const auto step = reader.read(piece);
        out.used += step.used;
        out.result = step.result;
        out.error = step.error;
        // A message or an error ends the feeding; the pieces after it are not offered to the
        // reader.
        if (step.result != Result::NeedMore)
            break;
        // A reader that asks for more must have used the whole piece, since the next piece starts
        // right after it and bytes left over would be lost. Breaking this rule is turned into an
        // error, so it fails the test.
        if (step.used != piece.size()) {
            out.error = QStringLiteral("need more after using %1 of %2 bytes").arg(step.used).arg(piece.size());
            out.result = Result::Error;
            return out;
        }
    }
    // Closing settles an answer that is still open: a body without a declared length becomes a
    // message, and anything else that is unfinished becomes an error.
    if (out.result == Result::NeedMore && close) {
        const auto step = reader.finish();
        out.result = step.result;
        out.error = step.error;
    }
    if (out.result == Result::Message)
        out.response = reader.takeResponse();
    return out;
}

// Feeds everything in one read and then closes. The caps can be lowered so that a short input
// reaches them.
Outcome feedWhole(QByteArrayView bytes, qsizetype maxHeader = HttpResponseReader::kDefaultMaxHeaderBytes,
                  qint64 maxBody = HttpResponseReader::kDefaultMaxBodyBytes)
{
    HttpResponseReader reader(maxHeader, maxBody);
    return feed(reader, bytes, {});
}

// Text for failure messages: the response when there is one, otherwise the error.
QString describe(const Outcome &o)
{
    return o.result == Result::Message ? o.response.toString() : QStringLiteral("error: ") + o.error;
}

} // namespace

class TestHttpResponseReader : public QObject {
    Q_OBJECT
private slots:
    void goodAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("length"); // of the answer; bytes after it are not used
        const QByteArray plain = "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nContent-Length: 5\r\n\r\nhello";
        QTest::addRow("a Content-Length body") << plain << 200 << QByteArray("hello") << qint64(plain.size());
        // The answer is 76 bytes and the input 84; the 8 bytes of "HTTP/1.1" must stay unused.
        QTest::addRow("bytes after the declared length are left unused")
            << plain + "HTTP/1.1" << 200 << QByteArray("hello") << qint64(plain.size());
        // Chunk sizes are hexadecimal: 1A is 26, the whole alphabet, so the body is 5 + 26 = 31
        // bytes.
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "5\r\nhello\r\n1A;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: t\r\n\r\n";
        QTest::addRow("a chunked body with an extension and a trailer")
            << chunked << 200 << QByteArray("helloabcdefghijklmnopqrstuvwxyz") << qint64(chunked.size());
        // Were the declared 99 believed, the reader would still be waiting at the close; the
        // chunks end the body after 2 bytes.
        const QByteArray both = "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n";
        QTest::addRow("chunked coding wins over a Content-Length") << both << 200 << QByteArray("ok") << qint64(both.size());
        // Nothing in these bytes marks the end, so this row becomes a message only through
        // finish().
        const QByteArray untilClose = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nto the end";
        QTest::addRow("a body that runs to the end of the connection")
            << untilClose << 200 << QByteArray("to the end") << qint64(untilClose.size());
        const QByteArray bareLf = "HTTP/1.1 404 Not Found\nContent-Length: 3\n\nnot";
        QTest::addRow("lines ending in a bare LF") << bareLf << 404 << QByteArray("not") << qint64(bareLf.size());
        // The length takes in the interim answer too, while status and body come from the final
        // one.
        const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        QTest::addRow("an interim 100 before the answer") << interim << 200 << QByteArray("ok") << qint64(interim.size());
        // Were the declared 12 honoured, the reader would take "HTTP" as body and wait for 8 bytes
        // more.
        const QByteArray noContent = "HTTP/1.1 204 No Content\r\nContent-Length: 12\r\n\r\n";
        QTest::addRow("204 has no body whatever it declares") << noContent + "HTTP" << 204 << QByteArray() << qint64(noContent.size());
        const QByteArray noReason = "HTTP/1.1 307\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n";
        QTest::addRow("a status line without a reason, an empty body") << noReason << 307 << QByteArray() << qint64(noReason.size());
        // Three values in two fields, one of them a list and one in lower case, all saying 2.
        const QByteArray listed = "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\ncontent-length:2\r\n\r\nok";
        QTest::addRow("repeated Content-Length values that agree") << listed << 200 << QByteArray("ok") << qint64(listed.size());
    }
    void goodAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, length);
        // Whole, cut once at every byte, and a byte at a time.
        QList<QList<qsizetype>> ways = {{}};
        QList<qsizetype> everyByte;
        // An answer of n bytes is fed n + 1 times: whole, with one cut at each of n - 1 places,
        // and byte by byte. Starting at 1 leaves out a cut that would make an empty first piece.
        for (qsizetype i = 1; i < bytes.size(); ++i) {
            ways.append(QList<qsizetype>{i});
            everyByte.append(i);
        }
        ways.append(everyByte);
        for (const auto &cuts : ways) {
            HttpResponseReader reader;
            const Outcome o = feed(reader, bytes, cuts);
            const QString where = QStringLiteral("cut at %1").arg(cuts.size() == 1 ? QString::number(cuts.first()) : QStringLiteral("%1 places").arg(cuts.size()));
            QVERIFY2(o.result == Result::Message, qPrintable(where + QStringLiteral(": ") + describe(o)));
            QCOMPARE(o.response.status, status);
            QCOMPARE(o.response.body, body);
            // Fed whole or with one cut, the steps must add up to exactly the answer. Byte by
            // byte, the sum is only held to not going past it; the reader's own count in the next
            // check must be exact in every case.
            QVERIFY2(o.used == length || (cuts.size() > 1 && o.used <= length), qPrintable(where + QStringLiteral(": used %1").arg(o.used)));
            QCOMPARE(reader.bytesUsed(), length);
        }
    }

    void fieldsAreKeptInOrder()
    {
        const Outcome o = feedWhole("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nX-Blank:   \t\r\nset-cookie:b=2\r\nContent-Length: 0\r\n\r\n");
        QVERIFY2(o.result == Result::Message, qPrintable(describe(o)));
        // Names match whatever their case, and repeated fields keep their own values in the order
        // they came, with the blanks around them taken off.
        QCOMPARE(o.response.values("SET-COOKIE"), (QList<QByteArray>{"a=1; path=/", "b=2"}));
        QCOMPARE(o.response.value("x-blank"), QByteArray());
        // The two cookies count separately and the blank field counts as well, which makes four.
        QCOMPARE(o.response.fields.size(), 4);
        QCOMPARE(o.response.reason, QByteArray("OK"));
    }

    // Each row gives a part of the expected error. Where an offset is given, it counts from the
    // first byte of the answer, and the status line in `ok` takes up the first 17.
    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        QTest::addRow("not HTTP at all") << QByteArray("<html>gateway down</html>\r\n") << "not an HTTP status line: '<html>gateway down</html>' at offset 0";
        QTest::addRow("a status code of two digits") << QByteArray("HTTP/1.1 20 OK\r\n\r\n") << "not an HTTP status line";
        QTest::addRow("a status code with letters") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << "not an HTTP status line";
        QTest::addRow("no blank after the code") << QByteArray("HTTP/1.1 200OK\r\n\r\n") << "not an HTTP status line";
        QTest::addRow("lower-case protocol name") << QByteArray("http/1.1 200 OK\r\n\r\n") << "not an HTTP status line";
        QTest::addRow("HTTP/2 in an HTTP/1 exchange") << QByteArray("HTTP/2.0 200 OK\r\n\r\n") << "HTTP version 'HTTP/2.0' is not 1.x";
        QTest::addRow("a status code out of range") << QByteArray("HTTP/1.1 099 Odd\r\n\r\n") << "status code '099' out of range";
        // K is not a hex digit, so the escape ends at 01 and the reason holds one control byte
        // between two letters.
        QTest::addRow("a control byte in the reason") << QByteArray("HTTP/1.1 200 O\x01K\r\n\r\n") << "control byte 0x01 in the status line";
        // The offset is that of the folded line itself: 17 for the status line and 8 for "X-A: 1"
        // with its line end make 25.
        QTest::addRow("a field line folded onto the last")
            << ok + "X-A: 1\r\n  continued\r\n\r\n" << "field line folded onto the one before: '  continued' at offset 25";
        QTest::addRow("a field line without ':'") << ok + "Content-Length 5\r\n\r\n" << "field line without a name and ':'";
        QTest::addRow("a field line without a name") << ok + ": 5\r\n\r\n" << "field line without a name and ':'";
        QTest::addRow("a blank before the ':'") << ok + "Content-Length : 5\r\n\r\n" << "byte 0x20 in field name 'Content-Length '";
        QTest::addRow("a bare CR in a value") << ok + "X-A: a\rb\r\n\r\n" << "control byte 0x0d in the value of field 'X-A'";
        // The size of 12 is given because a QByteArray made from a plain literal would stop at the
        // NUL and leave out the byte under test.
        QTest::addRow("a NUL in a value") << ok + QByteArray("X-A: a\0b\r\n\r\n", 12) << "control byte 0x00 in the value of field 'X-A'";
        QTest::addRow("a Content-Length with a sign") << ok + "Content-Length: +5\r\n\r\nhello" << "bad Content-Length '+5'";
        // This has 19 digits and would still fit a signed 64-bit number; it is the count of digits
        // that is refused, which rules out overflow before any conversion.
        QTest::addRow("a Content-Length past 18 digits") << ok + "Content-Length: 1234567890123456789\r\n\r\n" << "bad Content-Length";
        // The offset is just past the second of the two fields: 17 + 19 + 19 = 55.
        QTest::addRow("Content-Length values that differ")
            << ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!" << "Content-Length values differ (5 and 6) at offset 55";
        QTest::addRow("a gzip transfer coding") << ok + "Transfer-Encoding: gzip, chunked\r\n\r\n" << "transfer coding 'gzip' is not supported";
        QTest::addRow("chunked that is not the last coding")
            << ok + "Transfer-Encoding: chunked, identity\r\n\r\n" << "transfer coding 'chunked' is not supported";
        // Unlike the interim 100, a 101 is not skipped to wait for a later answer; it is an error.
        QTest::addRow("switching protocols") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n\r\n") << "101 Switching Protocols";
        // The header block is 17 + 28 + 2 = 47 bytes, so the first chunk-size line starts at
        // offset 47.
        const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
        QTest::addRow("a chunk size that is not hex") << chunked + "zz\r\n" << "bad chunk size 'zz' at offset 47";
        QTest::addRow("an empty chunk-size line") << chunked + "\r\n" << "bad chunk size ''";
        QTest::addRow("junk after a chunk size") << chunked + "5 x\r\nhello\r\n" << "bad chunk size '5 x'";
        QTest::addRow("a negative chunk size") << chunked + "-5\r\n" << "bad chunk size '-5'";
        // The value is 2 to the power 60, which a signed 64-bit number could hold; as with
        // Content-Length, the limit is on the digits.
        QTest::addRow("a chunk size of 16 hex digits")
            << chunked + "1000000000000000\r\n" << "chunk size '1000000000000000' has too many digits";
        // The size line takes 3 bytes from 47 and the data 2, so a line end is due at 52, where
        // the first "l" stands.
        QTest::addRow("chunk data longer than declared") << chunked + "2\r\nhello\r\n0\r\n\r\n" << "chunk data not followed by a line end at offset 52";
        // No line end ever comes, so the line has to be refused for its length; the offset is that
        // of its start.
        QTest::addRow("a chunk-size line without end")
            << chunked + "5;" + QByteArray(5000, 'e') << "chunk-size line longer than 4096 bytes at offset 47";
    }
    void badAnswers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Cut 0 stands for feeding the bytes whole. The error must hold the same text and offset
        // wherever the cut falls, so it may not depend on how the bytes arrived.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            HttpResponseReader reader;
            const Outcome o = feed(reader, bytes, cut ? QList<qsizetype>{cut} : QList<qsizetype>{});
            QVERIFY2(o.result == Result::Error, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(describe(o))));
            QVERIFY2(o.error.startsWith(u"HTTP answer: ") && o.error.contains(error), qPrintable(o.error));
            // Once failed, it stays failed.
            QCOMPARE(reader.read("HTTP/1.1 200 OK\r\n\r\n").result, Result::Error);
        }
    }

    // The header cap is checked as bytes come, so no more than the cap is
    // ever kept of a header block, however it is fed.
    void headerBlockIsCapped_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("repeated");
        // Only the trailer row needs this: its "2", "ok" and "0" lines take 3 + 4 + 3 = 10 bytes,
        // which do not count towards the header cap.
        QTest::addColumn<int>("body"); // bytes of start that are body, not header block
        QTest::addRow("an endless status line") << QByteArray("HTTP/1.1 200 ") << QByteArray("OK") << 0;
        QTest::addRow("an endless field line") << QByteArray("HTTP/1.1 200 OK\r\nX-Long: ") << QByteArray("a") << 0;
        QTest::addRow("endless field lines") << QByteArray("HTTP/1.1 200 OK\r\n") << QByteArray("X-A: 1\r\n") << 0;
        // The cap covers all interim answers together. At 25 bytes each, 40 of them make exactly
        // 1000 and the next goes past; a count that began anew with each one would let them run on
        // without end.
        QTest::addRow("endless interim answers") << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << 0;
        // Trailer lines count against the same cap as the header block before the body.
        QTest::addRow("an endless trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n") << QByteArray("X-T: 1\r\n") << 10;
    }
    void headerBlockIsCapped()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, repeated);
        QFETCH(int, body);
        constexpr qsizetype cap = 1000;
        // Pieces of 1 and 7 bytes come up to the cap slowly; one of 4096 goes past it within a
        // single read.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096)}) {
            HttpResponseReader reader(cap);
            QByteArray stream = start;
            // Long enough for the cap to be passed well before the stream runs out, whatever the
            // piece size.
            while (stream.size() < 3 * cap + piece)
                stream += repeated;
            qint64 fed = 0;
            HttpResponseReader::Step step;
            while (step.result == Result::NeedMore && fed < stream.size()) {
                step = reader.read(QByteArrayView(stream).sliced(fed, qMin<qint64>(piece, stream.size() - fed)));
                // Adds what was handed over, not what the reader used, so the piece that brought
                // the error counts as well.
                fed += qMin<qint64>(piece, stream.size() - fed);
            }
            QCOMPARE(step.result, Result::Error);
            QVERIFY2(step.error.contains(u"header block exceeds the limit of 1000 bytes"), qPrintable(step.error));
            // The error must come no later than the piece that crosses the cap: at 7 bytes a
            // piece, within 1007 bytes, or 1017 for the trailer row.
            QVERIFY2(fed <= cap + body + piece, qPrintable(QStringLiteral("fed %1 bytes in pieces of %2").arg(fed).arg(piece)));
            // Even when one piece is far larger than the cap, the header bytes counted stay within
            // it.
            QVERIFY(reader.headerBytes() <= cap);
        }
    }

    void headerBlockAtTheCapIsRead()
    {
        // The block is 17 + 19 + 2 = 38 bytes, its closing blank line included. A cap of 38
        // passes, and the two body bytes do not count.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
        QCOMPARE(feedWhole(head + "ok", head.size()).result, Result::Message);
        // With a cap of 37 the block fails on its very last byte. The line named is the blank one,
        // which starts at 36.
        const Outcome over = feedWhole(head + "ok", head.size() - 1);
        QCOMPARE(over.result, Result::Error);
        QVERIFY2(over.error.contains(QStringLiteral("header block exceeds the limit of %1 bytes in the line at offset %2")
                                         .arg(head.size() - 1).arg(head.size() - 2)), qPrintable(over.error));
    }

    void bodyIsCapped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        // The declared length alone is enough: no body byte is there, and the error comes at the
        // end of the fields, 17 + 21 = 38.
        QTest::addRow("a declared length past the cap, before any body")
            << ok + "Content-Length: 101\r\n\r\n" << "answer of 101 bytes exceeds the limit of 100 at offset 38";
        // Hexadecimal 65 is 101, refused at the size line before any of its data arrives.
        QTest::addRow("one chunk past the cap, before its data")
            << ok + "Transfer-Encoding: chunked\r\n\r\n65\r\n" << "answer of 101 bytes exceeds the limit of 100 at offset 47";
        // Hexadecimal 32 and 33 are 50 and 51. Each is within the cap, but the second size brings
        // the total to 101.
        QTest::addRow("chunks that add up past the cap")
            << ok + "Transfer-Encoding: chunked\r\n\r\n32\r\n" + QByteArray(50, 'x') + "\r\n33\r\n" << "answer of 101 bytes exceeds the limit of 100";
        // No length is announced here, so the cap can only be met by counting the body as it
        // arrives.
        QTest::addRow("a body to the end of the connection past the cap")
            << ok + "\r\n" + QByteArray(101, 'x') << "answer of 101 bytes exceeds the limit of 100";
    }
    void bodyIsCapped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // The header cap stays at its default, so only the body cap of 100 can be what fails.
        const Outcome o = feedWhole(bytes, HttpResponseReader::kDefaultMaxHeaderBytes, 100);
        QCOMPARE(o.result, Result::Error);
        QVERIFY2(o.error.contains(error), qPrintable(o.error));
        // A body of exactly the cap is read.
        const Outcome atCap = feedWhole("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(100, 'x'),
                                        HttpResponseReader::kDefaultMaxHeaderBytes, 100);
        QVERIFY2(atCap.result == Result::Message, qPrintable(describe(atCap)));
        QCOMPARE(atCap.response.body.size(), 100);
    }

    // An answer cut short anywhere before its end is an error saying where.
    void truncatedAnswers_data()
    {
        // Both rows mark their own end. A body that runs to the close is left out, since cutting
        // it short still gives a whole answer.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("Content-Length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        QTest::addRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX: y\r\n\r\n");
    }
    void truncatedAnswers()
    {
        QFETCH(QByteArray, bytes);
        // Every proper prefix is fed, from nothing at all to one byte short of the end. For the
        // chunked row this includes stops after the last chunk but before the trailer's blank
        // line.
        for (qsizetype end = 0; end < bytes.size(); ++end) {
            HttpResponseReader reader;
            const Outcome o = feed(reader, bytes.first(end), {});
            QVERIFY2(o.result == Result::Error, qPrintable(QStringLiteral("ends at %1: %2").arg(end).arg(describe(o))));
            QVERIFY2(o.error.contains(u"connection closed"), qPrintable(o.error));
            // All the bytes fed have been used by then, so the offset in the error equals the
            // length of the prefix.
            QVERIFY2(o.error.endsWith(QStringLiteral("at offset %1").arg(end)), qPrintable(o.error));
        }
        HttpResponseReader reader;
        QCOMPARE(feed(reader, "", {}).error, QStringLiteral("HTTP answer: connection closed before any answer at offset 0"));
        // A new reader, as the one above has already failed and stays so. The header block is 38
        // bytes and 3 body bytes follow, hence offset 41.
        HttpResponseReader partway;
        QCOMPARE(feed(partway, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", {}).error,
                 QStringLiteral("HTTP answer: connection closed after 3 of 5 body bytes at offset 41"));
    }

    // Large bodies are kept in bounded pieces and joined once.
    void largeBodyComesBackWhole()
    {
        // The odd 17 bytes keep the size from being a multiple of a round piece size, so the last
        // piece is a partial one.
        QByteArray body(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        // Multiplying by 31 alone would repeat every 256 bytes and could hide a lost or swapped
        // piece. Adding i / 977 moves the pattern on by one every 977 bytes, so such a slip shows.
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 31 + i / 977);
        const QByteArray bytes = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        HttpResponseReader reader;
        QList<qsizetype> cuts;
        // The first cut falls inside the body, so one piece holds the header block and the first
        // body bytes together. The step of 65521 is just short of 64 KiB, so the cuts drift
        // against power-of-two boundaries.
        for (qsizetype at = 1000; at < bytes.size(); at += 65521)
            cuts.append(at);
        const Outcome o = feed(reader, bytes, cuts);
        QVERIFY2(o.result == Result::Message, qPrintable(describe(o)));
        QVERIFY(o.response.body == body);
    }
};

// The reader works on bytes in memory, so these tests need neither a display nor a socket.
QTEST_GUILESS_MAIN(TestHttpResponseReader)
#include "tst_HttpResponseReader.moc"
