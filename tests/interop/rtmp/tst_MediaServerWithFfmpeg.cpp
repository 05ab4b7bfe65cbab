// ffmpeg and ffprobe as clients of the test media server: a stream published
// over each transport is played back over the same transport with its codecs
// intact, so the server's handshake, chunk stream, tunnel and TLS agree with
// an implementation no one here wrote.
#include "ExternalTool.h"
#include "MediaServer.h"
#include "TestCertificate.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace mediaserver;

class tst_MediaServerWithFfmpeg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void publishedStreamPlaysBack_data();
    void publishedStreamPlaysBack();

private:
    QTemporaryDir m_dir;
    TestCertificate m_cert;
};

void tst_MediaServerWithFfmpeg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString out;
    QVERIFY2(ExternalTool::makeFlv(m_dir.filePath("avc.flv"), "libx264", "aac", 3, &out), qPrintable(out));
    QVERIFY2(ExternalTool::makeFlv(m_dir.filePath("spark.flv"), "flv", "libspeex", 3, &out), qPrintable(out));
    m_cert = TestCertificate::generate();
    QVERIFY(!m_cert.isNull());
}

void tst_MediaServerWithFfmpeg::publishedStreamPlaysBack_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("codecs");
    QTest::addRow("rtmp carries H.264 and AAC") << "rtmp" << "avc.flv" << QStringList{"aac", "h264"};
    QTest::addRow("rtmp carries Sorenson and Speex") << "rtmp" << "spark.flv" << QStringList{"flv1", "speex"};
    QTest::addRow("rtmpt carries Sorenson and Speex") << "rtmpt" << "spark.flv" << QStringList{"flv1", "speex"};
    QTest::addRow("rtmps carries H.264 and AAC") << "rtmps" << "avc.flv" << QStringList{"aac", "h264"};
}

void tst_MediaServerWithFfmpeg::publishedStreamPlaysBack()
{
    QFETCH(QString, protocol);
    QFETCH(QString, file);
    QFETCH(QStringList, codecs);

    MediaServer server;
    QVERIFY(server.listen());
    QVERIFY(server.listenTunnel());
    QVERIFY(server.listenTls(m_cert.certificate, m_cert.key));
    ServerApplication &app = server.addApplication("live");
    QSignalSpy published(&app, &ServerApplication::published);
    const QString url = server.url(protocol, "live/cam");

    ToolGuard ffmpeg{ExternalTool::start(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-i", m_dir.filePath(file), "-c", "copy", "-f", "flv", url})};
    QVERIFY(published.wait(20000));
    QCOMPARE(published.first().first().toString(), QStringLiteral("cam"));

    QString out;
    const QStringList got = ExternalTool::probeCodecs(url, 20000, &out);
    QVERIFY2(got == codecs, qPrintable(got.join(',') + " / " + out));
    QVERIFY(ExternalTool::wait(ffmpeg.p, 20000));

    // The handshake took the digest form that ffmpeg sends, and the player
    // received the stream's media through the relay.
    QVERIFY(!server.record().named("handshake digest").isEmpty());
    QVERIFY(server.record().count(rtmp::msg::Video, TrafficEntry::Out) > 0);
    QVERIFY(server.record().count(rtmp::msg::Audio, TrafficEntry::Out) > 0);
}

QTEST_GUILESS_MAIN(tst_MediaServerWithFfmpeg)
#include "tst_MediaServerWithFfmpeg.moc"
