// The remoting client against hostile gateways on loopback: one that drops
// every connection after reading the call, one that streams a chunked answer
// without end. Each call goes out once, and what the client holds stays near
// its answer cap.
#include "Flood.h"
#include "HeapInUse.h"
#include "remoting/RemotingClient.h"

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
    enum class Mode { Drop, EndlessChunks };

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
        in.clear();
        ++m_requests;
        if (m_mode == Mode::Drop) {
            QMetaObject::invokeMethod(s, &QTcpSocket::abort, Qt::QueuedConnection);
            return;
        }
        const QByteArray piece = "100000\r\n" + QByteArray(1 << 20, 'x') + "\r\n";
        bool first = true;
        auto *flood = new testloopback::Flood(s, [first, piece]() mutable -> QByteArray {
            if (!std::exchange(first, false))
                return piece;
            return "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\nTransfer-Encoding: chunked\r\n\r\n" + piece;
        });
        connect(s, &QTcpSocket::bytesWritten, this, [this, flood] {
            m_sent = flood->written();
            m_peakHeap = qMax(m_peakHeap, testloopback::heapInUseBytes());
        });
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
};

QTEST_GUILESS_MAIN(TestHostileGateway)
#include "tst_HostileGateway.moc"
