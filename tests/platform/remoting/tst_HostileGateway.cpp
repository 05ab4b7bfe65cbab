// The remoting client against hostile gateways on loopback: one that drops
// every connection after reading the call, one that streams a chunked answer
// without end, two that never end their header block (one endless field line,
// or field lines without end). Each call goes out once, and what the client
// holds stays near its answer or header cap. The same raw gateway also frames
// good answers in the less common ways (to the end of the connection,
// chunked with a trailer, after an interim 100).
#include "Flood.h"
#include "HeapInUse.h"
#include "clock/Clock.h"
#include "remoting/RemotingClient.h"
#include "remoting/RemotingEnvelope.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <optional>
#include <utility>

using remoting::RemotingCall;
using remoting::RemotingClient;
using remoting::RemotingReply;

namespace {

class HostileGateway : public QObject {
public:
    // Framed*: a well-formed answer of 7, framed in an unusual way.
    enum class Mode { Drop, EndlessChunks, EndlessFieldLine, EndlessFieldLines, FramedToTheEnd, FramedChunked, FramedAfterInterim };

    explicit HostileGateway(Mode mode) : m_mode(mode)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, this, [this] { ++m_gone; });
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/amfphp/gateway.php").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }
    int disconnects() const { return m_gone; }
    qint64 sent() const { return m_sent; }
    // The most the process held on its heap while the answer went out.
    long long peakHeap() const { return m_peakHeap; }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &in = m_in[s];
        in += s->readAll();
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = in.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (in.size() < end + 4 + length)
            return;
        const QByteArray body = in.mid(end + 4, length);
        in.clear();
        ++m_requests;
        if (m_mode >= Mode::FramedToTheEnd) {
            answerFramed(s, body);
            return;
        }
        if (m_mode == Mode::Drop) {
            QMetaObject::invokeMethod(s, &QTcpSocket::abort, Qt::QueuedConnection);
            return;
        }
        QByteArray start = "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\n";
        QByteArray piece;
        switch (m_mode) {
        case Mode::EndlessChunks:
            start += "Transfer-Encoding: chunked\r\n\r\n";
            piece = "100000\r\n" + QByteArray(1 << 20, 'x') + "\r\n";
            break;
        case Mode::EndlessFieldLine:
            start += "X-Padding: ";
            piece = QByteArray(64 << 10, 'p');
            break;
        default:
            for (int i = 0; piece.size() < (64 << 10); ++i)
                piece += "X-Padding-" + QByteArray::number(i) + ": p\r\n";
            break;
        }
        bool first = true;
        auto *flood = new testloopback::Flood(s, [first, start, piece]() mutable -> QByteArray {
            return std::exchange(first, false) ? start + piece : piece;
        });
        connect(s, &QTcpSocket::bytesWritten, this, [this, flood] {
            m_sent = flood->written();
            m_peakHeap = qMax(m_peakHeap, testloopback::heapInUseBytes());
        });
    }

    void answerFramed(QTcpSocket *s, const QByteArray &call)
    {
        const auto request = remoting::RemotingEnvelope::decodeRequest(call);
        QVERIFY(request.ok());
        const QByteArray answer = remoting::RemotingEnvelope::encodeResult(*request, 7, QStringLiteral("GW-1"));
        const QByteArray type = "Content-Type: application/x-amf\r\n";
        if (m_mode == Mode::FramedToTheEnd) {
            // No length: the body ends with the connection.
            s->write("HTTP/1.0 200 OK\r\n" + type + "\r\n" + answer);
            s->disconnectFromHost();
        } else if (m_mode == Mode::FramedChunked) {
            QByteArray chunked;
            for (qsizetype at = 0; at < answer.size(); at += 5) {
                const QByteArray piece = answer.mid(at, 5);
                chunked += QByteArray::number(piece.size(), 16) + ";n=" + QByteArray::number(at) + "\r\n" + piece + "\r\n";
            }
            s->write("HTTP/1.1 200 OK\r\n" + type + "Transfer-Encoding: chunked\r\n\r\n" + chunked + "0\r\nX-Done: 1\r\n\r\n");
        } else {
            s->write("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + type + "Content-Length: "
                     + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        }
    }

    Mode m_mode;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_in;
    int m_requests = 0;
    int m_gone = 0;
    qint64 m_sent = 0;
    long long m_peakHeap = 0;
};

RemotingCall callTo(const QString &gateway)
{
    RemotingCall c;
    c.gateway = gateway;
    c.service = QStringLiteral("meeting.Main");
    c.method = QStringLiteral("sendChat");
    c.arguments = {QStringLiteral("hello")};
    return c;
}

std::optional<RemotingReply> callAndWait(RemotingClient &client, const RemotingCall &call)
{
    std::optional<RemotingReply> got;
    client.call(call, [&](const RemotingReply &r) { got = r; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 30000); }();
    return got;
}

} // namespace

class TestHostileGateway : public QObject {
    Q_OBJECT
private slots:
    // A call with effects reaches the gateway once, however the connection ends.
    void droppedConnectionIsOneSendFailed()
    {
        HostileGateway gateway(HostileGateway::Mode::Drop);
        RemotingClient client;
        auto reply = callAndWait(client, callTo(gateway.address()));
        QVERIFY(reply && !reply->ok);
        QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
        QVERIFY2(reply->fault.faultDetail.startsWith(u"Channel.Connect.Failed"), qPrintable(reply->fault.faultDetail));
        QTest::qWait(300); // room for a resend, were there one
        QCOMPARE(gateway.requests(), 1);
    }

    // No declared length: the answer is measured as it comes.
    void endlessChunkedAnswerStopsAtTheCap()
    {
        HostileGateway gateway(HostileGateway::Mode::EndlessChunks);
        RemotingClient client;
        client.setTimeoutMs(20000);
        const qint64 cap = client.maxAnswerBytes();
        const long long before = testloopback::heapInUseBytes();
        auto reply = callAndWait(client, callTo(gateway.address()));
        const long long grown = gateway.peakHeap() - before;
        qInfo("heap grew by %lld bytes, %lld sent", grown, qint64(gateway.sent()));
        QVERIFY(reply && !reply->ok);
        QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
        QVERIFY2(reply->fault.faultDetail.contains(QStringLiteral("exceeds the limit of %1").arg(cap)), qPrintable(reply->fault.faultDetail));
        QTRY_COMPARE(gateway.disconnects(), 1);
        QVERIFY2(gateway.sent() < 2 * cap, qPrintable(QString::number(gateway.sent())));
        QVERIFY2(grown < cap + (24 << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
        QCOMPARE(gateway.requests(), 1);
    }

    // Answers framed every way HTTP/1.1 allows reach the handler whole.
    void framedAnswersAreRead_data()
    {
        QTest::addColumn<HostileGateway::Mode>("mode");
        QTest::addRow("a body to the end of the connection") << HostileGateway::Mode::FramedToTheEnd;
        QTest::addRow("a chunked body with extensions and a trailer") << HostileGateway::Mode::FramedChunked;
        QTest::addRow("an interim 100 before the answer") << HostileGateway::Mode::FramedAfterInterim;
    }
    void framedAnswersAreRead()
    {
        QFETCH(HostileGateway::Mode, mode);
        HostileGateway gateway(mode);
        RemotingClient client;
        auto reply = callAndWait(client, callTo(gateway.address()));
        QVERIFY(reply);
        QVERIFY2(reply->ok, qPrintable(reply->fault.toString()));
        QCOMPARE(reply->result.toInt(), 7);
        QCOMPARE(reply->messageId, QStringLiteral("GW-1"));
        QCOMPARE(gateway.requests(), 1);
    }

    // A header block without end is cut off as soon as it passes the header
    // cap: the call's timeout cannot end it here (the app clock is virtual
    // and never advanced), and the client holds no more than the cap of it.
    void endlessHeaderBlockStopsAtTheCap_data()
    {
        QTest::addColumn<HostileGateway::Mode>("mode");
        QTest::addRow("one endless field line") << HostileGateway::Mode::EndlessFieldLine;
        QTest::addRow("field lines without end") << HostileGateway::Mode::EndlessFieldLines;
    }
    void endlessHeaderBlockStopsAtTheCap()
    {
        QFETCH(HostileGateway::Mode, mode);
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        auto restore = qScopeGuard([] { clk::Clock::install(nullptr); });
        HostileGateway gateway(mode);
        RemotingClient client;
        const qsizetype cap = client.maxHeaderBytes();
        const long long before = testloopback::heapInUseBytes();
        auto reply = callAndWait(client, callTo(gateway.address()));
        const long long grown = gateway.peakHeap() - before;
        QVERIFY(reply && !reply->ok);
        qInfo("heap grew by %lld bytes, %lld sent: %s", grown, qint64(gateway.sent()), qPrintable(reply->fault.faultDetail));
        QCOMPARE(reply->fault.faultString, QStringLiteral("Send failed"));
        QVERIFY2(reply->fault.faultDetail.startsWith(u"Channel.Connect.Failed"), qPrintable(reply->fault.faultDetail));
        QVERIFY2(reply->fault.faultDetail.contains(QStringLiteral("header block exceeds the limit of %1 bytes").arg(cap)),
                 qPrintable(reply->fault.faultDetail));
        QTRY_COMPARE(gateway.disconnects(), 1);
        // What the sockets' buffers took before the client let go, no more.
        QVERIFY2(gateway.sent() < (16 << 20), qPrintable(QString::number(gateway.sent())));
        // The gateway's own flood holds up to a MiB of it in this process too.
        QVERIFY2(grown < (4 << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
        QCOMPARE(gateway.requests(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHostileGateway)
#include "tst_HostileGateway.moc"
