// The HTTP tunnel link against a scripted HTTP peer: session opening, the
// poll pace that the server's answers ask for, sends, and refusals.
#include "clock/Clock.h"
#include "rtmp/TunnelFraming.h"
#include "rtmp/TunnelLink.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace rtmp;
using TF = TunnelFraming;

namespace {

// Takes tunnel requests on one socket; the test answers them one by one.
class HttpPeer : public QObject {
public:
    // Listens on a port picked by the system, which the tests read back with serverPort(). A newer
    // connection replaces `socket`, so answer() writes to the latest one.
    HttpPeer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] {
                in += socket->readAll();
                // One readyRead can bring part of a request or several, so whole ones are taken
                // out and the rest stays in `in`. A malformed request also ends the loop and then
                // shows only as a request that never gets recorded.
                while (true) {
                    auto s = TF::parseRequest(in, 1 << 20);
                    if (s.result != TF::Result::Message)
                        break;
                    in.remove(0, s.used);
                    requests << s.message;
                }
            });
        });
    }
    // `socket` is null until a client has connected, so wait for a recorded request before
    // answering.
    void answer(int status, const QByteArray &body) { socket->write(TF::response(status, body)); }
    // Returns a plain list so that tests can use value(i), which gives an empty string for a
    // request that has not come yet and lets QTRY_COMPARE keep trying.
    QStringList paths() const
    {
        QStringList out;
        for (const auto &r : requests)
            out << r.path;
        return out;
    }

    QTcpServer server;
    QTcpSocket *socket = nullptr;
    QByteArray in;
    QList<TF::Http> requests;
};

} // namespace

class TestTunnelLink : public QObject {
    Q_OBJECT
    clk::VirtualClock *m_clock = nullptr;

private slots:
    void init()
    {
        // Installed before each test creates its link, so the link's waits run on time that moves
        // only when the test says so.
        m_clock = new clk::VirtualClock(this);
        clk::Clock::install(m_clock);
    }
    void cleanup()
    {
        // Uninstalled before the delete, so that the installed pointer never refers to a dead
        // clock.
        clk::Clock::install(nullptr);
        delete m_clock;
    }

    void pollsAtThePaceAsked()
    {
        HttpPeer peer;
        TunnelLink link(500, 1 << 20);
        // The spies exist before open(), so no signal can slip by.
        QSignalSpy opened(&link, &Link::opened), received(&link, &Link::received), failed(&link, &Link::failed);
        link.open(QStringLiteral("127.0.0.1"), peer.server.serverPort());
        QTRY_COMPARE(peer.requests.size(), 1);
        QCOMPARE(peer.requests[0].path, QStringLiteral("/open/1"));
        QCOMPARE(peer.requests[0].header("content-type"), QByteArray("application/x-fcs"));
        // The line end is not part of the id: "s42\n" gives session s42.
        peer.answer(200, "s42\n");
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(link.session(), QStringLiteral("s42"));
        // Nothing to send: an idle poll at once.
        QTRY_COMPARE(peer.paths().value(1), QStringLiteral("/idle/s42/1"));

        // "Nothing here, ask slowly": the next poll waits for the idle limit.
        peer.answer(200, TF::pollBody(0x21, {}));
        // Real time for the answer to cross the socket and start the wait; advancing the clock
        // earlier would not count towards it.
        QTest::qWait(30);
        // 499 ms is one short of the link's limit of 500, so there are still just the open and the
        // first idle request.
        m_clock->advance(499);
        QTest::qWait(30);
        QCOMPARE(peer.requests.size(), 2);
        m_clock->advance(1);
        QTRY_COMPARE(peer.paths().value(2), QStringLiteral("/idle/s42/2"));

        // "Soon": a short wait.
        peer.answer(200, TF::pollBody(0x02, {}));
        QTest::qWait(30);
        // The answer 0x02 means a wait of 32 ms here: nothing after 31, a poll after one more.
        m_clock->advance(31);
        QTest::qWait(30);
        QCOMPARE(peer.requests.size(), 3);
        m_clock->advance(1);
        QTRY_COMPARE(peer.paths().value(3), QStringLiteral("/idle/s42/3"));

        // Data came: delivered, and asked again without waiting.
        peer.answer(200, TF::pollBody(0x01, "server bytes"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("server bytes"));
        // Runs what is due now without moving the time, so a poll that still had to wait would not
        // appear.
        m_clock->runDue();
        QTRY_COMPARE(peer.paths().value(4), QStringLiteral("/idle/s42/4"));

        // Writes during a request wait for it, then go in one send.
        link.write("chunk ");
        link.write("bytes");
        QTest::qWait(30);
        // The five are the open and idle polls 1 to 4, the last of them still unanswered.
        QCOMPARE(peer.requests.size(), 5);
        peer.answer(200, TF::pollBody(0x21, {}));
        // Sends and polls share one sequence, so 5 follows idle 4. The answer asked for a slow
        // poll, but waiting data goes out without the clock moving.
        QTRY_COMPARE(peer.paths().value(5), QStringLiteral("/send/s42/5"));
        QCOMPARE(peer.requests[5].body, QByteArray("chunk bytes"));
        QVERIFY(failed.isEmpty());

        // A refusal ends the link.
        peer.answer(404, {});
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains(QLatin1String("404")), qPrintable(failed.at(0).at(0).toString()));
    }

    void badOpenAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("not found") << 404 << QByteArray();
        // Only a line end, so the id is empty once that is removed.
        QTest::addRow("no session id") << 200 << QByteArray("\n");
        // The id becomes a segment of every later path, so one with slashes must fail the open.
        QTest::addRow("a session id that would change the path") << 200 << QByteArray("../x/1\n");
        QTest::addRow("a session id that would add a header") << 200 << QByteArray("abc\r\nX-Extra: 1\n");
    }
    void badOpenAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpPeer peer;
        TunnelLink link(500, 1 << 20);
        QSignalSpy opened(&link, &Link::opened), failed(&link, &Link::failed);
        link.open(QStringLiteral("127.0.0.1"), peer.server.serverPort());
        QTRY_COMPARE(peer.requests.size(), 1);
        peer.answer(status, body);
        QTRY_COMPARE(failed.size(), 1);
        // The link must fail without first reporting itself open.
        QVERIFY(opened.isEmpty());
    }

    void closeSendsTheCloseRequest()
    {
        HttpPeer peer;
        TunnelLink link(500, 1 << 20);
        link.open(QStringLiteral("127.0.0.1"), peer.server.serverPort());
        QTRY_COMPARE(peer.requests.size(), 1);
        peer.answer(200, "abc\n");
        QTRY_COMPARE(peer.requests.size(), 2);
        // Ends the outstanding poll with a slow answer, so that close() finds the link idle.
        peer.answer(200, TF::pollBody(0x21, {}));
        QTest::qWait(30);
        link.close();
        // Close takes the next number after idle 1. The clock has not moved, so no second poll can
        // take this place.
        QTRY_COMPARE(peer.paths().value(2), QStringLiteral("/close/abc/2"));
    }
};

QTEST_GUILESS_MAIN(TestTunnelLink)
#include "tst_TunnelLink.moc"
