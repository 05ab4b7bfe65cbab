// Video from hostile peers through the test media server: pictures whose
// headers claim huge sizes, and a flood of key frames, published by a peer of
// our own beside a calm participant. The declared size is read before any
// decoder sees it (checked against pictures ffmpeg made at those sizes); a
// refused stream fails alone with one error; the calm stream keeps moving,
// the event thread keeps answering and memory stays bounded.
#include "ExternalTool.h"
#include "FlvFile.h"
#include "HeapInUse.h"
#include "MediaServer.h"
#include "media/FlvMediaHeader.h"
#include "media/PatternSource.h"
#include "media/PictureSize.h"
#include "media/VideoDecoder.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace media;

namespace {

// Writes bits most significant first, for the headers made by hand here.
struct Bits {
    QByteArray out;
    int used = 0;
    void put(quint32 v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (used % 8 == 0)
                out.append('\0');
            if ((v >> i) & 1)
                out[out.size() - 1] = char(out.back() | (0x80 >> (used % 8)));
            ++used;
        }
    }
};

// A Sorenson key frame whose picture header says `size`, then noise.
rtmp::FlvTag sorensonClaiming(QSize size, quint32 ts)
{
    Bits b;
    b.put(1, 17);
    b.put(0, 5);
    b.put(0, 8);
    b.put(1, 3);
    b.put(quint32(size.width()), 16);
    b.put(quint32(size.height()), 16);
    b.put(0, 2); // intra picture
    QByteArray body = QByteArray(1, '\x12') + b.out;
    for (int i = 0; i < 4000; ++i)
        body.append(char(QRandomGenerator::global()->bounded(256)));
    return {rtmp::FlvTag::Video, ts, body};
}

QList<rtmp::FlvTag> videoTags(const QList<rtmp::FlvTag> &tags)
{
    QList<rtmp::FlvTag> out;
    for (const rtmp::FlvTag &t : tags)
        if (t.type == rtmp::FlvTag::Video)
            out << t;
    return out;
}

// The video tags of `frames` frames of a test picture that ffmpeg codes.
QList<rtmp::FlvTag> ffmpegVideo(const QString &codec, QSize size, int frames = 1)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.flv");
    QString out;
    if (!ExternalTool::run("ffmpeg",
                           {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc=size=%1x%2:rate=15").arg(size.width()).arg(size.height()), "-frames:v",
                            QString::number(frames), "-c:v", codec, "-preset", "ultrafast", "-f", "flv", path},
                           120000, &out)
        && !ExternalTool::run("ffmpeg",
                              {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                               QStringLiteral("testsrc=size=%1x%2:rate=15").arg(size.width()).arg(size.height()),
                               "-frames:v", QString::number(frames), "-c:v", codec, "-f", "flv", path},
                              120000, &out)) {
        qWarning("ffmpeg: %s", qPrintable(out));
        return {};
    }
    auto tags = FlvFile::read(path);
    return tags ? videoTags(*tags) : QList<rtmp::FlvTag>{};
}

QSize declared(const rtmp::FlvTag &tag)
{
    const VideoTagHeader h = parseVideoTag(QByteArrayView(tag.data));
    const DeclaredSize d = declaredPictureSize(h, QByteArrayView(tag.data).sliced(h.payloadOffset));
    return d.ok() ? d.size : QSize(-2, -2);
}

// The longest gap the heartbeat may see. A decode that holds the event thread
// for seconds (a huge declared picture, a flood of key frames) is far past
// it; the scheduling noise of a loaded machine under the sanitizers is not.
constexpr qint64 kStallMs = 500;

// A timer that must keep firing every 10 ms: the longest gap it saw.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_last.isValid())
                m_longest = std::max(m_longest, m_last.restart());
            else
                m_last.start();
        });
        m_timer.start(10);
    }
    qint64 longestGapMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

// The test media server, a hostile publisher and a calm one on one
// connection, and a player of both.
struct Rig {
    mediaserver::MediaServer server;
    rtmp::Connection publisher, hostilePublisher, player;
    std::unique_ptr<rtmp::Stream> hostileOut, calmOut, hostileIn, calmIn;
    VideoObject hostile, calm;
    QList<rtmp::FlvTag> calmTags;
    int calmSent = 0;
    QTimer calmTimer;

    // The server in this process, or the one at `url`.
    bool start(QString url = {})
    {
        if (url.isEmpty()) {
            server.addApplication("live");
            if (!server.listen())
                return false;
            url = server.url("rtmp", "live");
        }
        publisher.connect(url);
        hostilePublisher.connect(url);
        player.connect(url);
        QElapsedTimer waited;
        waited.start();
        while (!(publisher.isConnected() && hostilePublisher.isConnected() && player.isConnected()) && waited.elapsed() < 5000)
            QTest::qWait(20);
        if (!publisher.isConnected() || !player.isConnected())
            return false;
        hostileOut = std::make_unique<rtmp::Stream>(&hostilePublisher);
        calmOut = std::make_unique<rtmp::Stream>(&publisher);
        hostileOut->publish("hostile");
        calmOut->publish("calm");
        hostileIn = std::make_unique<rtmp::Stream>(&player);
        calmIn = std::make_unique<rtmp::Stream>(&player);
        hostileIn->play("hostile");
        calmIn->play("calm");
        hostile.attachStream(hostileIn.get());
        calm.attachStream(calmIn.get());
        VideoEncoder enc;
        enc.setKeyFrameInterval(15);
        QObject::connect(&enc, &rtmp::TagSource::tag, [this](const rtmp::FlvTag &t) { calmTags << t; });
        for (int i = 0; i < 150; ++i)
            enc.encode(PatternSource::render(quint32(i), QSize(160, 120)), i * 66);
        QTest::qWait(300); // both plays are set up at the server
        QObject::connect(&calmTimer, &QTimer::timeout, [this] {
            calmOut->writeTag(calmTags[calmSent % calmTags.size()]);
            ++calmSent;
        });
        calmTimer.start(66);
        return true;
    }
    int calmShown() const { return PatternSource::readCounter(calm.lastImage()); }
};

} // namespace

class tst_HostileVideo : public QObject {
    Q_OBJECT
private slots:
    void declaredSize_data();
    void declaredSize();
    void hugePicturesRefusedAlone_data();
    void hugePicturesRefusedAlone();
    void keyFrameFloodLeavesTheOtherStreamMoving();
};

void tst_HostileVideo::declaredSize_data()
{
    QTest::addColumn<QList<rtmp::FlvTag>>("tags");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("refused");
    QList<rtmp::FlvTag> sorenson;
    VideoEncoder enc;
    QObject::connect(&enc, &rtmp::TagSource::tag, [&](const rtmp::FlvTag &t) { sorenson << t; });
    enc.encode(PatternSource::render(1, QSize(320, 240)), 0);
    QTest::addRow("Sorenson at a size with a code of its own") << sorenson << QSize(320, 240) << false;
    sorenson.clear();
    enc.encode(PatternSource::render(1, QSize(200, 104)), 0);
    QTest::addRow("Sorenson at a size of 8-bit fields") << sorenson << QSize(200, 104) << false;
    QTest::addRow("Sorenson claiming 16000x16000")
        << QList<rtmp::FlvTag>{sorensonClaiming(QSize(16000, 16000), 0)} << QSize(16000, 16000) << true;
    QTest::addRow("H.264 at 1920x1080, cropped from whole macroblocks")
        << ffmpegVideo("libx264", QSize(1920, 1080)).mid(0, 1) << QSize(1920, 1080) << false;
    QTest::addRow("H.264 at 8192x8192") << ffmpegVideo("libx264", QSize(8192, 8192)).mid(0, 1) << QSize(8192, 8192) << true;
    QTest::addRow("H.264 at an odd size") << ffmpegVideo("libx264", QSize(330, 186)).mid(0, 1) << QSize(330, 186) << false;
    QTest::addRow("screen video") << ffmpegVideo("flashsv", QSize(640, 360)).mid(0, 1) << QSize(640, 360) << false;
    QTest::addRow("screen video 2") << ffmpegVideo("flashsv2", QSize(2000, 2000)).mid(0, 1) << QSize(2000, 2000) << true;
    // VP6 key frames: no coefficient offset, then with one; 255x255 blocks.
    QTest::addRow("VP6 key frame")
        << QList<rtmp::FlvTag>{{rtmp::FlvTag::Video, 0, QByteArray("\x14\x00\x00\x46\x0f\x14", 6)}} << QSize(320, 240) << false;
    QTest::addRow("VP6 key frame with a coefficient offset")
        << QList<rtmp::FlvTag>{{rtmp::FlvTag::Video, 0, QByteArray("\x14\x00\x01\x46\x00\x10\xff\xff", 8)}}
        << QSize(4080, 4080) << true;
}

void tst_HostileVideo::declaredSize()
{
    QFETCH(QList<rtmp::FlvTag>, tags);
    QFETCH(QSize, size);
    QFETCH(bool, refused);
    QVERIFY(!tags.isEmpty());
    QCOMPARE(declared(tags.first()), size);
    QCOMPARE(!VideoPictureLimit::refusal(size).isEmpty(), refused);
}

void tst_HostileVideo::hugePicturesRefusedAlone_data()
{
    QTest::addColumn<QList<rtmp::FlvTag>>("tags");
    QTest::addColumn<QString>("error");
    QList<rtmp::FlvTag> sorenson;
    for (quint32 i = 0; i < 40; ++i)
        sorenson << sorensonClaiming(QSize(16000, 16000), i * 20);
    QTest::addRow("Sorenson claiming 16000x16000") << sorenson << "picture of 16000x16000 refused";
    const QList<rtmp::FlvTag> avc = ffmpegVideo("libx264", QSize(8192, 8192), 2);
    QList<rtmp::FlvTag> repeated;
    for (int i = 0; i < 20; ++i)
        repeated << avc;
    QTest::addRow("H.264 sequence header of 8192x8192") << repeated << "picture of 8192x8192 refused";
}

void tst_HostileVideo::hugePicturesRefusedAlone()
{
    QFETCH(QList<rtmp::FlvTag>, tags);
    QFETCH(QString, error);
    QVERIFY(tags.size() > 2);
    Rig rig;
    QVERIFY(rig.start());
    QSignalSpy errors(&rig.hostile, &Video::error);
    QTRY_VERIFY_WITH_TIMEOUT(rig.calmShown() >= 0, 5000);
    const long long heapBefore = testloopback::heapInUseBytes();
    Heartbeat beat;
    quint32 ts = 1000;
    for (rtmp::FlvTag t : tags) {
        t.timestamp = ts += 20;
        rig.hostileOut->writeTag(t);
        QTest::qWait(5);
    }
    const int shownAtFlood = rig.calmShown();
    QTRY_VERIFY_WITH_TIMEOUT(rig.calmShown() >= shownAtFlood + 10, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.hostile.decoder() && rig.hostile.decoder()->errors() >= 1, 10000);
    QTest::qWait(300);
    // One error for the run, naming the size.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0][0].toString().contains(error), qPrintable(errors[0][0].toString()));
    QCOMPARE(rig.hostile.framesShown(), quint64(0));
    QCOMPARE(rig.calm.decoder()->errors(), quint64(0));
    QVERIFY2(testloopback::heapInUseBytes() - heapBefore < 64ll << 20,
             qPrintable(QString::number(testloopback::heapInUseBytes() - heapBefore)));
    QVERIFY2(beat.longestGapMs() < kStallMs, qPrintable(QString::number(beat.longestGapMs())));
    // A sound picture after the run is shown.
    for (const rtmp::FlvTag &t : rig.calmTags.mid(0, 3))
        rig.hostileOut->writeTag(t);
    QTRY_VERIFY_WITH_TIMEOUT(rig.hostile.framesShown() >= 1, 5000);
}

void tst_HostileVideo::keyFrameFloodLeavesTheOtherStreamMoving()
{
    // Key frames at 1280x720 (some 60 kB each), sent by ffmpeg in a process
    // of its own as fast as the server takes them: many more a second than
    // a decoder keeps up with.
    QTemporaryDir dir;
    const QString file = dir.filePath("keys.flv");
    QString out;
    QVERIFY2(ExternalTool::run("ffmpeg",
                               {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=s=1280x720:rate=30",
                                "-frames:v", "60", "-c:v", "flv", "-g", "1", "-q:v", "6", "-f", "flv", file},
                               60000, &out),
             qPrintable(out));
    // The server runs in a process of its own too, as a real one would: the
    // flood's relaying costs this process nothing.
    std::unique_ptr<QProcess> server(ExternalTool::start(MEDIASERVER, {"-p", "0"}, false));
    QString seen;
    QVERIFY2(ExternalTool::waitForLine(server.get(), "rtmp ", 10000, &seen), qPrintable(seen));
    const QString port = seen.section("rtmp ", 1).section('\n', 0, 0).trimmed();
    Rig rig;
    QVERIFY(rig.start(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port)));
    rtmp::Stream floodIn(&rig.player);
    VideoObject flooded;
    floodIn.play("flood");
    flooded.attachStream(&floodIn);
    QTRY_VERIFY_WITH_TIMEOUT(rig.calmShown() >= 0, 5000);
    const long long heapBefore = testloopback::heapInUseBytes();
    Heartbeat beat;
    int received = 0;
    connect(&floodIn, &rtmp::Stream::videoTag, this, [&] { ++received; });
    std::unique_ptr<QProcess> flood(ExternalTool::start(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-stream_loop", "-1", "-i", file, "-c", "copy", "-t", "30", "-f",
                   "flv", "-rtmp_app", "live", "-rtmp_playpath", "flood",
                   QStringLiteral("rtmp://127.0.0.1:%1").arg(port)}));
    QTRY_VERIFY_WITH_TIMEOUT(received > 100, 10000);
    QElapsedTimer run;
    run.start();
    int lastShown = rig.calmShown();
    int worstLag = 0;
    while (run.elapsed() < 6000) {
        QTest::qWait(200);
        const int shown = rig.calmShown();
        // The calm stream keeps moving, a few frames behind what was sent.
        worstLag = std::max(worstLag, (rig.calmSent - 1) % 150 - shown);
        QVERIFY2(shown != lastShown, qPrintable(QStringLiteral("calm video stopped at %1 after %2 ms").arg(shown).arg(run.elapsed())));
        lastShown = shown;
    }
    const int receivedInRun = received;
    flood->kill();
    flood->waitForFinished(5000);
    qInfo("flood: %d key frames received, %llu shown, heap grew %lld bytes, longest turn %lld ms", receivedInRun,
          flooded.framesShown(), testloopback::heapInUseBytes() - heapBefore, beat.longestGapMs());
    QVERIFY2(worstLag < 15, qPrintable(QString::number(worstLag)));
    QVERIFY(flooded.framesShown() > 0);
    QVERIFY2(testloopback::heapInUseBytes() - heapBefore < 64ll << 20,
             qPrintable(QString::number(testloopback::heapInUseBytes() - heapBefore)));
    QVERIFY2(beat.longestGapMs() < kStallMs, qPrintable(QString::number(beat.longestGapMs())));
    QVERIFY(rig.player.isConnected());
    server->kill();
    server->waitForFinished(5000);
}

QTEST_MAIN(tst_HostileVideo)
#include "tst_HostileVideo.moc"
