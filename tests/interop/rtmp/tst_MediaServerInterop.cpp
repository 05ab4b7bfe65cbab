// ffmpeg, ffprobe and rtmpdump as clients of the test media server: a stream
// that our client (rtmpprobe) or ffmpeg published over a transport is played
// back by ffprobe (or, for the encrypted transport, which this ffmpeg lacks,
// by rtmpdump) over the same transport with its codecs intact, so the
// server's handshake, chunk stream, tunnel, TLS and encryption agree with
// implementations no one here wrote.
#include "ExternalTool.h"
#include "MediaServer.h"
#include "TestCertificate.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mediaserver;

class tst_MediaServerInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void publishedStreamPlaysBack_data();
    void publishedStreamPlaysBack();

private:
    QTemporaryDir m_dir;
    testcert::TestCertificate m_cert;
};

void tst_MediaServerInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString out;
    QVERIFY2(ExternalTool::makeFlv(m_dir.filePath("avc.flv"), "libx264", "aac", 3, &out), qPrintable(out));
    QVERIFY2(ExternalTool::makeFlv(m_dir.filePath("spark.flv"), "flv", "libspeex", 3, &out), qPrintable(out));
    auto made = testcert::TestCertificate::make();
    QVERIFY2(made, made ? "" : qPrintable(made.error()));
    m_cert = *made;
    QFile ca(m_dir.filePath("ca.pem"));
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.write(m_cert.authority.toPem());
}

void tst_MediaServerInterop::publishedStreamPlaysBack_data()
{
    QTest::addColumn<QString>("publisher");
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("codecs");
    QTest::addColumn<QString>("playerHandshake");
    QTest::addRow("our H.264+AAC over rtmp")
        << "rtmpprobe" << "ffprobe" << "rtmp" << "avc.flv" << QStringList{"aac", "h264"} << "handshake digest";
    QTest::addRow("our Sorenson+Speex over rtmpt")
        << "rtmpprobe" << "ffprobe" << "rtmpt" << "spark.flv" << QStringList{"flv1", "speex"} << "handshake digest";
    QTest::addRow("our H.264+AAC over rtmps")
        << "rtmpprobe" << "ffprobe" << "rtmps" << "avc.flv" << QStringList{"aac", "h264"} << "handshake digest";
    QTest::addRow("our H.264+AAC over rtmpe")
        << "rtmpprobe" << "rtmpdump" << "rtmpe" << "avc.flv" << QStringList{"aac", "h264"} << "handshake encrypted";
    QTest::addRow("our Sorenson+Speex over rtmpe")
        << "rtmpprobe" << "rtmpdump" << "rtmpe" << "spark.flv" << QStringList{"flv1", "speex"} << "handshake encrypted";
    QTest::addRow("our H.264+AAC over rtmpt to rtmpdump")
        << "rtmpprobe" << "rtmpdump" << "rtmpt" << "avc.flv" << QStringList{"aac", "h264"} << "handshake plain";
    QTest::addRow("ffmpeg's H.264+AAC over rtmpt")
        << "ffmpeg" << "ffprobe" << "rtmpt" << "avc.flv" << QStringList{"aac", "h264"} << "handshake digest";
    QTest::addRow("ffmpeg's Sorenson+Speex over rtmps")
        << "ffmpeg" << "ffprobe" << "rtmps" << "spark.flv" << QStringList{"flv1", "speex"} << "handshake digest";
}

void tst_MediaServerInterop::publishedStreamPlaysBack()
{
    QFETCH(QString, publisher);
    QFETCH(QString, player);
    QFETCH(QString, protocol);
    QFETCH(QString, file);
    QFETCH(QStringList, codecs);
    QFETCH(QString, playerHandshake);

    MediaServer server;
    QVERIFY(server.listen());
    QVERIFY(server.listenTunnel());
    QVERIFY(server.listenTls(m_cert.server, m_cert.serverKey));
    ServerApplication &app = server.addApplication("live");
    QSignalSpy published(&app, &ServerApplication::published);
    const QString url = server.url(protocol, "live/cam");

    const QStringList args = publisher == "ffmpeg"
        ? QStringList{"-hide_banner", "-loglevel", "error", "-re", "-i", m_dir.filePath(file), "-c", "copy", "-f", "flv", url}
        : QStringList{server.url(protocol, "live"), "--publish", m_dir.filePath(file), "--stream", "cam",
                      "--ca", m_dir.filePath("ca.pem"), "--duration", "20000"};
    ToolGuard tool{ExternalTool::start(publisher == "ffmpeg" ? QStringLiteral("ffmpeg") : ExternalTool::probePath(), args)};
    QVERIFY(published.wait(20000));
    QCOMPARE(published.first().first().toString(), QStringLiteral("cam"));

    QString out;
    QString source = url;
    if (player == "rtmpdump") {
        // rtmpdump saves two seconds of the live stream; ffprobe reads the file.
        source = m_dir.filePath("dump.flv");
        QFile::remove(source);
        ExternalTool::run("rtmpdump", {"-q", "-r", url, "--live", "--stop", "2", "-o", source}, 20000, &out);
    }
    const QStringList got = ExternalTool::probeCodecs(source, 20000, &out);
    QVERIFY2(got == codecs, qPrintable(got.join(',') + " / " + out));
    QVERIFY2(ExternalTool::wait(tool.p, 20000), qPrintable(QString::fromLocal8Bit(tool.p->readAll())));

    // Each side's handshake took the form it sent (rtmpdump sends the plain
    // one over the tunnel), and the player received the stream's media
    // through the relay.
    const QString ours = protocol == "rtmpe" ? "handshake encrypted" : "handshake digest";
    QCOMPARE(server.record().named(ours).size(), ours == playerHandshake ? 2 : 1);
    QCOMPARE(server.record().named(playerHandshake).size(), ours == playerHandshake ? 2 : 1);
    QVERIFY(server.record().count(rtmp::msg::Video, TrafficEntry::Out) > 0);
    QVERIFY(server.record().count(rtmp::msg::Audio, TrafficEntry::Out) > 0);
}

QTEST_GUILESS_MAIN(tst_MediaServerInterop)
#include "tst_MediaServerInterop.moc"
