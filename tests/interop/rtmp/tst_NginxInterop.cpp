// The RTMP client layer (through rtmpprobe) against nginx's RTMP module: our
// published tags are what ffprobe finds there, and what ffmpeg publishes
// reaches our player with its codecs and increasing timestamps.
#include "ExternalTool.h"
#include "NginxRtmp.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// initTestCase() runs once before the tests, so they share two sample files and one nginx. Stream
// names keep them apart on that server: avc and spark for the published files, pattern for the
// generated one.
class tst_NginxInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ourPublishIsProbedByFfprobe_data();
    void ourPublishIsProbedByFfprobe();
    void ffmpegPublishIsPlayedByUs();

private:
    QTemporaryDir m_dir;
    NginxRtmp m_nginx;
};

void tst_NginxInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A failure here ends the run before any stream is tried, with the expected path of the
    // program as the message.
    QVERIFY2(QFile::exists(ExternalTool::probePath()), qPrintable(ExternalTool::probePath()));
    QString out;
    QVERIFY2(ExternalTool::makeFlv(m_dir.filePath("avc.flv"), "libx264", "aac", 3, &out), qPrintable(out));
    QVERIFY2(ExternalTool::makeFlv(m_dir.filePath("spark.flv"), "flv", "libspeex", 3, &out), qPrintable(out));
    QVERIFY2(m_nginx.start(), qPrintable(m_nginx.errorLog()));
}

void tst_NginxInterop::ourPublishIsProbedByFfprobe_data()
{
    QTest::addColumn<QString>("file");
    // Compared as a whole list, order included, so aac has to stand before h264 and flv1 before
    // speex.
    QTest::addColumn<QStringList>("codecs");
    QTest::addRow("H.264 and AAC") << "avc.flv" << QStringList{"aac", "h264"};
    QTest::addRow("Sorenson and Speex") << "spark.flv" << QStringList{"flv1", "speex"};
}

void tst_NginxInterop::ourPublishIsProbedByFfprobe()
{
    QFETCH(QString, file);
    QFETCH(QStringList, codecs);
    // avc.flv gives the stream name avc, which the ffprobe address and the "published avc" line
    // below both reuse.
    const QString name = QFileInfo(file).baseName();
    ToolGuard probe{ExternalTool::start(ExternalTool::probePath(),
                                        {QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m_nginx.port()), "--publish",
                                         m_dir.filePath(file), "--stream", name, "--duration", "20000"},
                                        false)};
    QString seen;
    // ffprobe connects only once the publish has been accepted; any earlier, the server might have
    // no such stream to describe.
    QVERIFY2(ExternalTool::waitForLine(probe.p, "NetStream.Publish.Start", 10000, &seen), qPrintable(seen));
    QString errors;
    const QStringList got = ExternalTool::probeCodecs(m_nginx.url(name), 20000, &errors);
    QVERIFY2(got == codecs, qPrintable(got.join(',') + " / " + errors));
    QVERIFY2(ExternalTool::waitForLine(probe.p, "published " + name, 20000, &seen), qPrintable(seen));
    QVERIFY(ExternalTool::wait(probe.p, 10000));
}

void tst_NginxInterop::ffmpegPublishIsPlayedByUs()
{
    // Our player waits on the stream first; nginx hands it over once ffmpeg publishes.
    ToolGuard player{ExternalTool::start(ExternalTool::probePath(),
                                         {QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m_nginx.port()), "--play",
                                          "pattern", "--tags", "80", "--duration", "20000"},
                                         false)};
    QString seen;
    QVERIFY2(ExternalTool::waitForLine(player.p, "NetStream.Play.Start", 10000, &seen), qPrintable(seen));
    // -re paces the video source in real time. Eight seconds at 15 frames a second make 120
    // frames, and -g 15 asks for a keyframe at least once a second.
    ToolGuard ffmpeg{ExternalTool::start(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "testsrc=size=176x144:rate=15",
                   "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "8", "-c:v", "libx264", "-g",
                   "15", "-c:a", "aac", "-f", "flv", m_nginx.url("pattern")})};
    QVERIFY2(ExternalTool::waitForLine(player.p, "stream pattern video=", 20000, &seen), qPrintable(seen));
    QVERIFY2(ExternalTool::wait(player.p, 5000), qPrintable(seen));

    // "stream pattern video=h264 tags=N ts=a..b audio=aac tags=M ts=c..d increasing=yes"
    static const QRegularExpression report(
        "stream pattern video=(\\w+) tags=(\\d+) ts=(\\d+)\\.\\.(\\d+) audio=(\\w+) tags=(\\d+) ts=(\\d+)\\.\\.(\\d+) increasing=(\\w+)");
    // The pattern is not anchored, so other output around the report does no harm. Groups 1 to 4
    // are the video codec, tag count, first and last timestamp, 5 to 8 the same for audio, and 9
    // the player's own verdict on the order.
    const QRegularExpressionMatch m = report.match(seen);
    QVERIFY2(m.hasMatch(), qPrintable(seen));
    QCOMPARE(m.captured(1), QStringLiteral("h264"));
    QCOMPARE(m.captured(5), QStringLiteral("aac"));
    QVERIFY(m.captured(2).toInt() > 5);
    QVERIFY(m.captured(6).toInt() > 5);
    // Strictly greater, so a stream whose first and last timestamps are equal fails even with
    // enough tags.
    QVERIFY(m.captured(4).toUInt() > m.captured(3).toUInt());
    QVERIFY(m.captured(8).toUInt() > m.captured(7).toUInt());
    QCOMPARE(m.captured(9), QStringLiteral("yes"));
}

QTEST_GUILESS_MAIN(tst_NginxInterop)
#include "tst_NginxInterop.moc"
