/*
 * Checks the HTTP framing of the RTMP tunnel: command paths are built and parsed back, whole
 * messages make a round trip, and malformed input is refused with a matching error. The parsers
 * look at the front of a buffer and answer NeedMore, Message or Error. After a Message the caller
 * removes the number of bytes in `used` and parses again, so messages that arrive together come
 * out one by one. The second parser argument caps the body size.
 */
#include "rtmp/TunnelFraming.h"

#include <QtTest>

using namespace rtmp;
using TF = TunnelFraming;

class TestTunnelFraming : public QObject {
    Q_OBJECT
private slots:
    void paths_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("session");
        QTest::addColumn<quint64>("sequence");
        QTest::addColumn<QString>("path");
        // The open path holds only the command and a number, as there is no session yet; the other
        // commands put the session between the two.
        QTest::addRow("open") << int(TF::Command::Open) << QString() << quint64(1) << QStringLiteral("/open/1");
        QTest::addRow("send") << int(TF::Command::Send) << QStringLiteral("1794271386") << quint64(7)
                              << QStringLiteral("/send/1794271386/7");
        QTest::addRow("idle") << int(TF::Command::Idle) << QStringLiteral("abc") << quint64(12) << QStringLiteral("/idle/abc/12");
        QTest::addRow("close") << int(TF::Command::Close) << QStringLiteral("abc") << quint64(13)
                               << QStringLiteral("/close/abc/13");
    }
    void paths()
    {
        QFETCH(int, command);
        QFETCH(QString, session);
        QFETCH(quint64, sequence);
        QFETCH(QString, path);
        const auto c = TF::Command(command);
        QCOMPARE(TF::path(c, session, sequence), path);
        auto back = TF::parsePath(path);
        QVERIFY(back.ok());
        QCOMPARE(int(back->command), command);
        // Open has no session to compare, so for it only the command has to survive the way back.
        if (c != TF::Command::Open) {
            QCOMPARE(back->session, session);
            QCOMPARE(back->sequence, sequence);
        }
    }

    void badPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("not a tunnel command") << QStringLiteral("/fcs/ident2");
        // An empty segment counts as a missing session, although the path still has three parts.
        QTest::addRow("no session") << QStringLiteral("/send//3");
        QTest::addRow("no sequence") << QStringLiteral("/idle/abc");
        QTest::addRow("sequence not a number") << QStringLiteral("/send/abc/x1");
        // This is a good send path except for the missing leading slash.
        QTest::addRow("relative") << QStringLiteral("send/abc/1");
    }
    void badPaths()
    {
        QFETCH(QString, path);
        QVERIFY(!TF::parsePath(path).ok());
    }

    void requestAndResponseRoundTrip()
    {
        // The explicit length keeps the zero byte and what follows it; built from the literal
        // alone, the array would end before that byte.
        const QByteArray body("\x03chunk bytes\x00\x01", 14);
        const QByteArray req = TF::request(QStringLiteral("media.example"), TF::path(TF::Command::Send, "s1", 4), body);
        // pollBody() puts its first argument as one byte ahead of the data, so this body is 0x09
        // and then the 12 bytes of text.
        const QByteArray resp = TF::response(200, TF::pollBody(0x09, QByteArray("server bytes")));
        // Two requests back to back, delivered in every split.
        const QByteArray twice = req + req;
        // Both ends count: cut 0 parses an empty buffer, and the last cut holds both requests
        // whole.
        for (int cut = 0; cut <= twice.size(); ++cut) {
            QByteArray buf = twice.left(cut);
            int got = 0;
            // Takes out every complete request. The loop ends only on NeedMore, which the parser
            // must therefore also answer for an empty buffer.
            while (true) {
                auto s = TF::parseRequest(buf, 1 << 20);
                // A request cut off anywhere, even inside its first line, is incomplete and not an
                // error.
                QVERIFY(s.result != TF::Result::Error);
                if (s.result == TF::Result::NeedMore)
                    break;
                QCOMPARE(s.message.method, QStringLiteral("POST"));
                QCOMPARE(s.message.path, QStringLiteral("/send/s1/4"));
                QCOMPARE(s.message.header("Content-Type"), QByteArray(TF::kContentType));
                QCOMPARE(s.message.body, body);
                // `used` must cover exactly one request; a byte more or less would spoil the start
                // of the second.
                buf.remove(0, s.used);
                ++got;
            }
            // With requests of n bytes, cuts 0 to n-1 give none, n to 2n-1 give one, and 2n gives
            // both.
            QCOMPARE(got, cut == twice.size() ? 2 : cut >= req.size() ? 1 : 0);
        }
        auto r = TF::parseResponse(resp, 1 << 20);
        QCOMPARE(r.result, TF::Result::Message);
        QCOMPARE(r.used, resp.size());
        QCOMPARE(r.message.status, 200);
        QCOMPARE(r.message.body, QByteArray("\x09server bytes"));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("request");
        QTest::addColumn<QString>("error");
        // refusals() parses with a cap of 1000, so the declared 2000 must fail on the header
        // alone; waiting for the body would give NeedMore.
        QTest::addRow("body above the cap, before it arrives")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n") << false << QStringLiteral("exceeds the limit");
        QTest::addRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << QStringLiteral("bad Content-Length");
        QTest::addRow("chunked body") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") << false
                                      << QStringLiteral("transfer encoding");
        QTest::addRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << QStringLiteral("bad status line");
        QTest::addRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false
                                             << QStringLiteral("bad status code");
        QTest::addRow("header without colon") << QByteArray("HTTP/1.1 200 OK\r\nbroken\r\n\r\n") << false
                                              << QStringLiteral("bad header line");
        // There is no end of header in this data. One byte above the limit has to turn NeedMore
        // into an error, or a peer could make the buffer grow without end.
        QTest::addRow("header that never ends") << QByteArray(TF::kMaxHeaderBytes + 1, 'a') << false
                                                << QStringLiteral("longer than");
        // The true flag sends a row through parseRequest(). Without a length the parser could not
        // tell where the body ends and the next request begins.
        QTest::addRow("POST without length") << QByteArray("POST /idle/a/1 HTTP/1.1\r\nHost: x\r\n\r\n") << true
                                             << QStringLiteral("without Content-Length");
        QTest::addRow("bad request line") << QByteArray("POST /idle/a/1\r\n\r\n") << true
                                          << QStringLiteral("bad request line");
    }
    void refusals()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, request);
        QFETCH(QString, error);
        // Both parsers return the same kind of step, so one check serves requests and responses.
        auto s = request ? TF::parseRequest(data, 1000) : TF::parseResponse(data, 1000);
        QCOMPARE(s.result, TF::Result::Error);
        QVERIFY2(s.error.contains(error), qPrintable(s.error));
    }
};

QTEST_GUILESS_MAIN(TestTunnelFraming)
#include "tst_TunnelFraming.moc"
