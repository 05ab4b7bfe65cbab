// The rtmpprobe command against peers that fail in each way a person meets:
// its exit status (0 done, 1 failed run, 2 bad options) and the line that
// says why.
#include "ClosedPort.h"
#include "CommandRun.h"
#include "MediaServer.h"
#include "ServerApplication.h"
#include "TestCertificate.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = testloopback::CommandRun;

// Runs the probe while this thread's event loop serves the peers.
Run probe(const QStringList &args)
{
    // RTMPPROBE has to be a string literal set by the build, because QStringLiteral accepts
    // nothing else.
    return testloopback::runCommand(QStringLiteral(RTMPPROBE), args);
}

// A listener that answers every connection with `reply` (nothing: it accepts
// and stays silent) and keeps the sockets open.
class Listener : public QTcpServer {
public:
    explicit Listener(QByteArray reply = {}) : m_reply(std::move(reply))
    {
        // Port 0 lets the system pick a free port, which url() reads back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so the queue is
            // drained. The sockets are children of the server and stay open until it is destroyed.
            while (QTcpSocket *s = nextPendingConnection()) {
                if (m_reply.isEmpty())
                    continue;
                // The reply waits for the peer's first bytes and goes out again on each later
                // readyRead. The lambda holds its own copy, and using the socket as context drops
                // the connection with it.
                connect(s, &QTcpSocket::readyRead, s, [s, reply = m_reply] {
                    s->readAll();
                    s->write(reply);
                });
            }
        });
    }
    QString url(const char *scheme) const { return QStringLiteral("%1://127.0.0.1:%2/live").arg(QLatin1String(scheme)).arg(serverPort()); }

private:
    QByteArray m_reply;
};

// An FLV file of audio tags every 250 ms up to `lastMs`.
QByteArray flv(int lastMs)
{
    // The FLV header, then the four-byte zero size that stands before the first tag.
    QByteArray f = QByteArray::fromHex("464c5601040000000900000000");
    // Both ends are included: flv(5500) gives 5500 / 250 + 1 = 23 tags, the count the publish test
    // expects.
    for (int ts = 0; ts <= lastMs; ts += 250) {
        const QByteArray data = QByteArray::fromHex("b2") + QByteArray(16, '\x11');
        QByteArray tag;
        tag += char(8);
        // The 24-bit payload size, high byte first: 17 bytes give 00 00 11. The one-byte arrays
        // make each + join bytes; between plain chars it would add numbers.
        tag += char(data.size() >> 16) + QByteArray(1, char(data.size() >> 8)) + QByteArray(1, char(data.size()));
        // The timestamp's low 24 bits go first, high byte first, and its top 8 bits follow as an
        // extension byte. For 5500 (0x157c) that is 00 15 7c, then 00.
        tag += char(ts >> 16);
        tag += char(ts >> 8);
        tag += char(ts);
        tag += char(ts >> 24);
        tag += QByteArray(3, '\0');
        tag += data;
        // Taken before the trailer is appended, since the trailing size covers the tag alone: 11
        // header bytes + 17 payload bytes = 28.
        const int total = int(tag.size());
        f += tag;
        f += char(total >> 24);
        f += char(total >> 16);
        f += char(total >> 8);
        f += char(total);
    }
    return f;
}

} // namespace

// Qt Test runs the private slots in this order. A slot ending in _data fills a table, and the slot
// with the same name minus that suffix runs once per row.
class tst_rtmpprobe : public QObject {
    Q_OBJECT
private slots:
    void silentListenerFailsTheConnect();
    void silentListenerOutlastsTheRun();
    void connectFailedSaysWhy_data();
    void connectFailedSaysWhy();
    void untrustedCertificateSaysWhy();
    void capThatClosesSaysWhy();
    void publishLastsUntilTheLastTag();
    void controlBytesArePrintedEscaped();
    void badOptions_data();
    void badOptions();
    void helpShowsTheDefaults();
};

void tst_rtmpprobe::silentListenerFailsTheConnect()
{
    Listener silent;
    // The TCP connect succeeds here, so only the probe's own timeout can end the attempt.
    const Run r = probe({silent.url("rtmp"), "--connect-timeout", "400"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains("status NetConnection.Connect.Failed reason=no answer from"), qPrintable(r.out + r.err));
    QVERIFY(r.out.contains("within 400 ms"));
}

void tst_rtmpprobe::silentListenerOutlastsTheRun()
{
    // The run's time ends before the connect's own: still a failure.
    Listener silent;
    const Run r = probe({silent.url("rtmpt"), "--duration", "300"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains("error connect: not connected to " + silent.url("rtmpt") + " when the run's 300 ms ran out"),
             qPrintable(r.out + r.err));
}

void tst_rtmpprobe::connectFailedSaysWhy_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("reason");
    // "closed" is no URL scheme but a marker: the test then aims at a port nobody listens on, and
    // the reply goes unused.
    QTest::addRow("refused") << QByteArray() << "closed" << "reason=Connection refused";
    // Every byte is 9, so the version byte that opens the server's handshake reads as 9, the
    // number the reason must name.
    QTest::addRow("handshake fault") << QByteArray(1537 * 2, '\x09') << "rtmp" << "reason=RTMP handshake: server answered version 9";
    QTest::addRow("tunnel HTTP status") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n") << "rtmpt"
                                        << "reason=RTMPT: the server answered 404";
}

void tst_rtmpprobe::connectFailedSaysWhy()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, scheme);
    QFETCH(QString, reason);
    Listener peer(reply);
    const QString url = scheme == "closed" ? QStringLiteral("rtmp://127.0.0.1:%1/live").arg(testloopback::closedPort())
                                           : peer.url(qPrintable(scheme));
    // Ample time for the peer's fault to show first; a timeout would give the "no answer from"
    // reason and fail the row.
    const Run r = probe({url, "--connect-timeout", "5000"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains("status NetConnection.Connect.Failed " + reason), qPrintable(r.out + r.err));
}

void tst_rtmpprobe::untrustedCertificateSaysWhy()
{
    mediaserver::MediaServer server;
    server.addApplication("live");
    const auto cert = testcert::TestCertificate::make();
    // The condition keeps error() from being called on a result that holds a certificate.
    QVERIFY2(cert, cert ? "" : qPrintable(cert.error()));
    QVERIFY(server.listenTls(cert->server, cert->serverKey));
    // No --ca is given, so nothing tells the probe to accept the freshly made certificate.
    const Run r = probe({server.url("rtmps", "live")});
    QCOMPARE(r.status, 1);
    // The second check demands a cause between the parentheses, not just the fixed text around it.
    QVERIFY2(r.out.contains("status NetConnection.Connect.Failed reason=TLS: the server's certificate is not trusted (")
                 && !r.out.contains("not trusted ()"),
             qPrintable(r.out + r.err));
}

// An answer past the client's message cap closes the connection: the call's
// failure line carries the close's description.
void tst_rtmpprobe::capThatClosesSaysWhy()
{
    mediaserver::MediaServer server;
    // 9 << 20 is 9437184 characters, more than the 8388608 (8 << 20) bytes that the failure line
    // must name.
    server.addApplication("live").answer("big", amf::Value(QString(9 << 20, u'x')));
    QVERIFY(server.listen());
    const Run r = probe({server.url("rtmp", "live"), "--call", "big"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains("error big NetConnection.Call.Failed reason=the connection closed before the answer came: ")
                 && r.out.contains("8388608"),
             qPrintable(r.out + r.err));
}

void tst_rtmpprobe::publishLastsUntilTheLastTag()
{
    // 5.5 s of paced tags: past the 5000 ms default of a run without one.
    QTemporaryDir dir;
    QFile f(dir.filePath("long.flv"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(flv(5500));
    // Closing flushes the buffered bytes, so the probe finds the whole file when it opens it by
    // name.
    f.close();
    mediaserver::MediaServer server;
    server.addApplication("live");
    QVERIFY(server.listen());
    const Run r = probe({server.url("rtmp", "live"), "--publish", f.fileName()});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains("publish: no --stream given, publishing under \"probe\""));
    QVERIFY2(r.out.contains("published probe tags=23"), qPrintable(r.out));

    // A given duration still cuts it short, as a failure.
    const Run cut = probe({server.url("rtmp", "live"), "--publish", f.fileName(), "--stream", "cam", "--duration", "1000"});
    // 1000 ms ends long before the last tag at 5500 ms, so no "published" line may appear. Naming
    // a stream also silences the notice about the default one.
    QCOMPARE(cut.status, 1);
    QVERIFY(!cut.out.contains("published"));
    QVERIFY(!cut.out.contains("no --stream given"));
}

void tst_rtmpprobe::controlBytesArePrintedEscaped()
{
    mediaserver::MediaServer server;
    // The explicit length of 6 carries the text past its embedded NUL, where fromUtf8 would
    // otherwise stop.
    server.addApplication("live").answer("padded", amf::Value(QString::fromUtf8("ab\0c\x1b\\", 6)));
    QVERIFY(server.listen());
    const Run r = probe({server.url("rtmp", "live"), "--call", "padded"});
    QCOMPARE(r.status, 0);
    // The backslash itself comes out doubled, which keeps a literal one distinct from the start of
    // an escape.
    QVERIFY2(r.out.contains(R"(ab\x00c\x1b\\)"), qPrintable(r.out));
    for (const QChar c : r.out)
        QVERIFY(c == '\n' || c.unicode() >= 0x20);
}

void tst_rtmpprobe::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addRow("unknown option") << QStringList{"rtmp://127.0.0.1/live", "--nope"} << "Unknown option 'nope'";
    // --play takes "x" as its value, so no positional argument is left to be the address.
    QTest::addRow("no address") << QStringList{"--play", "x"} << "no address given";
    QTest::addRow("two addresses") << QStringList{"rtmp://127.0.0.1/a", "rtmp://127.0.0.1/b"} << "one address only, got 2";
    QTest::addRow("tags not a number") << QStringList{"rtmp://127.0.0.1/live", "--tags", "many"} << "--tags wants a whole number";
    QTest::addRow("duration zero") << QStringList{"rtmp://127.0.0.1/live", "--duration", "0"} << "--duration wants a number of ms";
    QTest::addRow("remap without a port") << QStringList{"rtmp://127.0.0.1/live", "--remap", "rtmp=localhost"} << "--remap wants";
    QTest::addRow("set without a value") << QStringList{"rtmp://127.0.0.1/live", "--so", "s", "--set", "slot"} << "--set wants slot=value";
}

void tst_rtmpprobe::badOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = probe(args);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith("rtmpprobe: ") && r.err.contains(message), qPrintable(r.err));
    // Complaints about options belong on stderr alone; stdout stays empty for whoever reads the
    // results.
    QVERIFY(r.out.isEmpty());
}

void tst_rtmpprobe::helpShowsTheDefaults()
{
    const Run r = probe({"--help"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("Usage: rtmpprobe [options] url"));
    // Directories of the build machine must not show up in the help text.
    QVERIFY2(!r.out.contains(TELL_BINARY_DIR) && !r.out.contains(TELL_SOURCE_DIR), qPrintable(r.out));
    // simplified() folds each run of whitespace into one space, so these texts must be written
    // with single spaces.
    for (const char *d : {"(default: 5000; when publishing, until the file's last tag is sent)", "(default: probe)",
                          "(default: 15000)", "(default: 0, play until --duration)"})
        QVERIFY2(r.out.simplified().contains(QLatin1String(d)), d); // the help wraps its lines
    // A missing file is bad input, not a bad option.
    const Run missing = probe({"rtmps://127.0.0.1/live", "--ca", "/nonexistent/ca.pem"});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains("cannot read /nonexistent/ca.pem"));
}

// The guiless main supplies a QCoreApplication, whose event handling the in-process peers need,
// without requiring a display.
QTEST_GUILESS_MAIN(tst_rtmpprobe)
#include "tst_rtmpprobe.moc"
