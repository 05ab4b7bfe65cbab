// The client connection against hostile media servers on loopback: a server
// that answers the handshake and then floods chunk streams with messages it
// never finishes. What the client holds stays bounded, and past the cap the
// connection drops with a clear error.
#include "Flood.h"
#include "HeapInUse.h"
#include "rtmp/ChunkDecoder.h"
#include "rtmp/ChunkEncoder.h"
#include "rtmp/Command.h"
#include "rtmp/Connection.h"
#include "rtmp/Control.h"
#include "rtmp/Handshake.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace rtmp;
using amf::Value;

namespace {

// A type-0 chunk header for message `type` of `length` bytes on `csid`.
QByteArray header0(quint32 csid, quint32 length, quint8 type = msg::Video)
{
    QByteArray o;
    ChunkEncoder::writeBasicHeader(o, 0, csid);
    o.append(3, '\0');
    o.append(char(length >> 16)).append(char(length >> 8)).append(char(length)).append(char(type));
    o.append("\x01\0\0\0", 4);
    return o;
}

QByteArray chunkSizeMessage(quint32 size)
{
    QByteArray o;
    ChunkEncoder enc;
    enc.encode(Control::setChunkSize(size), o);
    return o;
}

// Answers the handshake of one client, then sends what `makeFlood` makes.
class HostileServer : public QObject {
public:
    explicit HostileServer(testloopback::Flood::Generator flood) : m_generator(std::move(flood))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, &HostileServer::onRead);
            connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_peerGone = true; });
        });
    }
    QString url() const { return QStringLiteral("rtmp://127.0.0.1:%1/depo").arg(m_server.serverPort()); }
    qint64 sent() const { return m_flood ? m_flood->written() : 0; }
    bool peerGone() const { return m_peerGone; }
    bool floodDone() const { return m_flood && m_flood->finished(); }

private:
    void onRead()
    {
        m_in += m_socket->readAll();
        if (m_flood)
            return m_in.clear(); // what the client says no longer matters
        auto step = m_handshake.feed(m_in);
        m_socket->write(step.out);
        if (step.result != Handshake::Result::Done)
            return;
        m_in.clear();
        m_flood = new testloopback::Flood(m_socket, m_generator);
    }

    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    Handshake m_handshake{Handshake::Role::Server, Handshake::Options{}};
    QByteArray m_in;
    testloopback::Flood::Generator m_generator;
    testloopback::Flood *m_flood = nullptr;
    bool m_peerGone = false;
};

} // namespace

class TestHostileServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<StatusEvent>(); }

    // Large chunks, one long unfinished message on each of many chunk
    // streams: 128 MiB sent, the client gives up at its cap of 4 MiB.
    void manyUnfinishedMessagesHitTheCap()
    {
        const qint64 total = 128 << 20;
        qint64 made = 0;
        quint32 csid = 3;
        const QByteArray payload(1 << 20, 'x');
        HostileServer server([&]() -> QByteArray {
            if (made >= total)
                return {};
            QByteArray piece = made == 0 ? chunkSizeMessage(1 << 20) : QByteArray();
            piece += header0(csid++, ChunkDecoder::kDefaultMaxMessageLength - 1) + payload;
            made += piece.size();
            return piece;
        });
        Connection c;
        ConnectionSettings s = c.settings();
        s.maxHeldBytes = 4 << 20;
        s.connectTimeoutMs = 50000;
        c.setSettings(s);
        QSignalSpy status(&c, &Connection::status);
        const qint64 before = testloopback::heapInUseBytes();
        c.connect(server.url());
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, 50000);
        const auto e = status.at(0).at(0).value<StatusEvent>();
        QCOMPARE(e.code(), QString(code::ConnectFailed));
        QVERIFY2(e.description().contains(QLatin1String("unfinished messages would hold more than 4194304 bytes")),
                 qPrintable(e.toString()));
        QCOMPARE(c.state(), Connection::State::Closed);
        QTRY_VERIFY(server.peerGone());
        QVERIFY2(server.sent() < total / 2, qPrintable(QString::number(server.sent())));
        const qint64 grown = testloopback::heapInUseBytes() - before;
        qInfo("heap grew by %lld bytes", grown);
        // The held bytes are capped at 4 MiB; socket buffers and the sanitizer's
        // own bookkeeping come on top (10-17 MB seen), far below the 128 MiB sent.
        QVERIFY2(grown < (32 << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
    }

    // One-byte chunks over every chunk stream there is, each opening a
    // message of 8 MiB: 8 MB of them leave the client holding little.
    void tinyChunksOnEveryChunkStream()
    {
        const qint64 total = 8'000'000;
        const quint32 first = 64, last = 64 + 65535;
        qint64 made = 0;
        quint32 csid = first;
        int round = 0;
        HostileServer server([&]() -> QByteArray {
            if (made >= total) {
                if (round < 0)
                    return {};
                round = -1; // at the end, the connect answer: the client is then past all of it
                Command answer{QStringLiteral("_result"), 1, Value::record({{"fmsVer", "x"}}),
                               {Value::record({{"level", "status"}, {"code", code::ConnectSuccess}})}};
                QByteArray o;
                ChunkEncoder enc;
                enc.setChunkSize(1); // what this server announced
                enc.encode(answer.toMessage(false), o);
                return o;
            }
            QByteArray piece = made == 0 ? chunkSizeMessage(1) : QByteArray();
            for (int i = 0; i < 4096; ++i) {
                if (round == 0) {
                    piece += header0(csid, ChunkDecoder::kDefaultMaxMessageLength - 1);
                } else {
                    ChunkEncoder::writeBasicHeader(piece, 3, csid);
                }
                piece += 'x';
                if (++csid > last) {
                    csid = first;
                    ++round;
                }
            }
            made += piece.size();
            return piece;
        });
        Connection c;
        ConnectionSettings s = c.settings();
        s.connectTimeoutMs = 50000; // 65,536 chunk streams take a while under a sanitizer and a loaded machine
        c.setSettings(s);
        QSignalSpy status(&c, &Connection::status);
        const qint64 before = testloopback::heapInUseBytes();
        c.connect(server.url());
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, 50000);
        const auto e = status.at(0).at(0).value<StatusEvent>();
        QVERIFY2(e.code() == QLatin1String(code::ConnectSuccess), qPrintable(e.toString()));
        QVERIFY(server.floodDone());
        const qint64 grown = testloopback::heapInUseBytes() - before;
        qInfo("heap grew by %lld bytes", grown);
        QVERIFY2(grown < (32 << 20), qPrintable(QStringLiteral("grew by %1 bytes").arg(grown)));
    }

    // A connect answer the reader refuses fails the connect at once, with
    // the reader's error, not at the connect timeout.
    void unreadableConnectAnswerFailsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("error");
        Command answer{QStringLiteral("_result"), 1, Value::record({{"fmsVer", "x"}}),
                       {Value::record({{"level", "status"}, {"code", code::ConnectSuccess}})}};
        Value deep = Value::record({{"end", 1}});
        for (int i = 0; i < 100; ++i)
            deep = Value::record({{"next", deep}});
        Command nested = answer;
        nested.args = {deep};
        QTest::addRow("nested 100 levels deep") << nested.toMessage(false).payload << "nesting deeper than 64";
        const QByteArray whole = answer.toMessage(false).payload;
        QTest::addRow("cut short") << whole.left(whole.size() - 6) << "connect answer could not be read";
    }
    void unreadableConnectAnswerFailsAtOnce()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, error);
        bool sent = false;
        HostileServer server([&]() -> QByteArray {
            if (sent)
                return {};
            sent = true;
            QByteArray o;
            ChunkEncoder enc;
            Message m;
            m.type = msg::CommandAmf0;
            m.csid = 3;
            m.payload = payload;
            enc.encode(m, o);
            return o;
        });
        Connection c;
        QSignalSpy status(&c, &Connection::status);
        QSignalSpy asyncErrors(&c, &Connection::asyncError);
        QElapsedTimer took;
        took.start();
        c.connect(server.url());
        QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, 5000);
        QVERIFY2(took.elapsed() < c.settings().connectTimeoutMs / 3, qPrintable(QString::number(took.elapsed())));
        const auto e = status.at(0).at(0).value<StatusEvent>();
        QCOMPARE(e.code(), QString(code::ConnectFailed));
        QVERIFY2(e.description().contains(QLatin1String("the connect answer could not be read")) && e.description().contains(error),
                 qPrintable(e.toString()));
        QCOMPARE(asyncErrors.size(), 0);
        QCOMPARE(c.state(), Connection::State::Closed);
    }
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_HostileServer.moc"
