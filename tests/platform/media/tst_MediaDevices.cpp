// The capture-mode rule, the camera list seam, the frame and audio sources,
// the camera running only while used, and the real devices (skipped with a
// message on a machine without them).
#include "clock/Clock.h"
#include "media/Camera.h"
#include "media/CameraDevices.h"
#include "media/CameraSource.h"
#include "media/FileSource.h"
#include "media/Microphone.h"
#include "media/MicrophoneDevices.h"
#include "media/MicrophoneSource.h"
#include "media/PatternSource.h"
#include "media/SpeakerOutput.h"
#include "media/ToneSource.h"

#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace media;

// Drives the capture-mode choice, the device lists and the sources through their public calls,
// mostly without hardware. Qt Test runs a slot that has a matching _data function once per row.
// Tests that depend on time install a VirtualClock, move it with advance() and gather what the
// sources emit in local lists or counters, which they then compare. The installed clock and the
// synthetic device lists are shared by the whole process, so a test that sets one also puts it
// back for the slots after it.
Q_DECLARE_METATYPE(media::CaptureMode)

class tst_MediaDevices : public QObject {
    Q_OBJECT
private slots:
    void captureMode_data();
    void captureMode();
    void cameraListSetting();
    void syntheticCamerasReplaceTheMachines();
    void syntheticMicrophone_data();
    void syntheticMicrophone();
    void patternCounterSurvivesAndPaces();
    void patternStaysOnTheClock_data();
    void patternStaysOnTheClock();
    void cameraRunsOnlyWhileUsed();
    void toneIsPacedByTheClock();
    void fileSourceReadsAtItsRate();
    void fileSourceReportsABadFile();
    void realCamera();
    void speakerWithoutDevice();
};

void tst_MediaDevices::captureMode_data()
{
    QTest::addColumn<QList<CaptureMode>>("formats");
    QTest::addColumn<CaptureMode>("wanted");
    QTest::addColumn<CaptureMode>("chosen");
    const QList<CaptureMode> webcam{{640, 480, 30}, {1280, 720, 30}, {320, 240, 30}, {1920, 1080, 15}};
    // A listed rate is a ceiling, not an exact match: 640x480 at 30 serves a wish for 15, and the
    // result carries the wished rate.
    QTest::addRow("the exact mode") << webcam << CaptureMode{640, 480, 15} << CaptureMode{640, 480, 15};
    QTest::addRow("no 640x360: the nearest size, the rate kept")
        << webcam << CaptureMode{640, 360, 15} << CaptureMode{640, 480, 15};
    QTest::addRow("no 176x144: 320x240") << webcam << CaptureMode{176, 144, 10} << CaptureMode{320, 240, 10};
    // 1920x1080 is listed at 15 only, so it drops out for 30. Of the sizes that reach 30, 1280x720
    // is the nearest to the wish.
    QTest::addRow("1080p only at 15: at 30 the largest that reaches it")
        << webcam << CaptureMode{1920, 1080, 30} << CaptureMode{1280, 720, 30};
    // Both formats stop at 10, yet the result says 30: the rate in the result is always the one
    // asked for in these rows, so it doesn't prove the device can reach it.
    QTest::addRow("nothing reaches the rate: the nearest size all the same")
        << QList<CaptureMode>{{640, 480, 10}, {320, 240, 10}} << CaptureMode{320, 240, 30} << CaptureMode{320, 240, 30};
    // An empty list means no restriction on size, not that there is nothing to choose from.
    QTest::addRow("a source of any size takes the profile") << QList<CaptureMode>{} << CaptureMode{640, 360, 15}
                                                           << CaptureMode{640, 360, 15};
}

void tst_MediaDevices::captureMode()
{
    QFETCH(QList<CaptureMode>, formats);
    QFETCH(CaptureMode, wanted);
    QFETCH(CaptureMode, chosen);
    const CaptureMode got = chooseCaptureMode(formats, wanted);
    QVERIFY2(got == chosen, qPrintable(got.toString()));
}

void tst_MediaDevices::cameraListSetting()
{
    // Entries are split at semicolons, and each holds kind, id and position between colons. The
    // blank before "file" is dropped while the one inside the path stays, and the unknown kind is
    // left out without spoiling the rest, so three entries give two cameras. The first one becomes
    // the default.
    const QList<CameraDevice> list = CameraDevices::parse("pattern:Desk:front; file:/tmp/a b.mp4:back;bogus:x");
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].kind, CameraDevice::Pattern);
    QCOMPARE(list[0].id, QString("Desk"));
    QCOMPARE(list[0].position, QString("front"));
    QVERIFY(list[0].isDefault);
    QCOMPARE(list[1].kind, CameraDevice::File);
    QCOMPARE(list[1].id, QString("/tmp/a b.mp4"));
    QCOMPARE(list[1].position, QString("back"));
}

void tst_MediaDevices::syntheticCamerasReplaceTheMachines()
{
    CameraDevices::setSynthetic(CameraDevices::parse("pattern:Front:front;pattern:Back:back"));
    QVERIFY(CameraDevices::hasCamera());
    QCOMPARE(CameraDevices::choose("back")->id, QString("Back"));
    // With no position asked for, or one that no camera has ("side"), the choice falls back to the
    // first camera instead of failing.
    QCOMPARE(CameraDevices::choose("")->id, QString("Front"));
    QCOMPARE(CameraDevices::choose("side")->id, QString("Front"));
    // An empty list is an override too: it stands for a machine with no cameras, and choose() then
    // gives nothing. Only std::nullopt lifts the override.
    CameraDevices::setSynthetic(QList<CameraDevice>{});
    QVERIFY(!CameraDevices::hasCamera());
    QVERIFY(!CameraDevices::choose("front"));
    CameraDevices::setSynthetic(std::nullopt);
}

void tst_MediaDevices::syntheticMicrophone_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("frequency"); // 0: no microphone
    QTest::addRow("tone") << "tone" << 440.0;
    QTest::addRow("tone at 1 kHz") << "tone:1000" << 1000.0;
    QTest::addRow("none") << "none" << 0.0;
    QTest::addRow("not a number") << "tone:loud" << 0.0;
    QTest::addRow("above the band") << "tone:9000" << 0.0;
    QTest::addRow("unknown kind") << "mic:usb" << 0.0;
}

void tst_MediaDevices::syntheticMicrophone()
{
    QFETCH(QString, setting);
    QFETCH(double, frequency);
    media::MicrophoneDevices::setSynthetic(setting);
    // A failed QCOMPARE returns from the slot at once, so the guard is what keeps one row's
    // setting from reaching later tests.
    const auto restore = qScopeGuard([] { media::MicrophoneDevices::setSynthetic(std::nullopt); });
    QCOMPARE(media::MicrophoneDevices::hasMicrophone(), frequency > 0);
    // The test takes ownership of the new object. For the rows with frequency 0 the pointer is
    // null, which the cast passes through.
    std::unique_ptr<media::Microphone> mic(qobject_cast<media::Microphone *>(media::MicrophoneDevices::makeDefault()));
    QCOMPARE(bool(mic), frequency > 0);
    if (!mic)
        return;
    auto *tone = qobject_cast<media::ToneSource *>(mic->source());
    QVERIFY(tone);
    QCOMPARE(tone->frequency(), frequency);
    // The endpoint sets the gain by name.
    QVERIFY(mic->setProperty("gain", 30.0));
    QCOMPARE(mic->gain(), 30);
}

void tst_MediaDevices::patternCounterSurvivesAndPaces()
{
    // The values include both ends of the 16-bit range, 0 and 65535, and 4097, which needs more
    // than one byte.
    for (quint32 n : {0u, 1u, 255u, 4097u, 65535u})
        QCOMPARE(PatternSource::readCounter(PatternSource::render(n, QSize(320, 240))), int(n));
    QImage black(320, 240, QImage::Format_RGB32);
    black.fill(Qt::black);
    // A picture without a counter reads as -1, which can't be mistaken for frame 0.
    QCOMPARE(PatternSource::readCounter(black), -1);

    // Declared before the source, so it is destroyed after it; the installed pointer is taken back
    // before either goes.
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    PatternSource source;
    source.setMode({160, 120, 10});
    QList<qint64> stamps;
    // A failed comparison in here leaves only the lambda, before the stamp is stored; the test is
    // marked as failed but runs on.
    connect(&source, &FrameSource::frame, this, [&](const QImage &image, qint64 ts) {
        QCOMPARE(image.size(), QSize(160, 120));
        stamps << ts;
    });
    source.start();
    clock.advance(1000);
    source.stop();
    clk::Clock::install(nullptr);
    QCOMPARE(stamps.size(), 11); // at 0 and every 100 ms
    QCOMPARE(stamps.last(), qint64(1000));
}

// Rates whose frame time is no whole number of milliseconds, and a busy
// machine whose timer fires late: the last frame's time stays within one
// frame of the clock after a minute, and every stamp is the frame's own.
void tst_MediaDevices::patternStaysOnTheClock_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("stepMs"); // how far the clock moves between timer turns
    QTest::addRow("30 fps, timer on time") << 30.0 << 1;
    QTest::addRow("15 fps, timer on time") << 15.0 << 1;
    QTest::addRow("30 fps, a busy core (turns 50 ms apart)") << 30.0 << 50;
    QTest::addRow("24 fps, a busy core (turns 130 ms apart)") << 24.0 << 130;
}

void tst_MediaDevices::patternStaysOnTheClock()
{
    QFETCH(double, fps);
    QFETCH(int, stepMs);
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    PatternSource source;
    // The counter has to stay readable at this small size too, as each frame is read back below.
    source.setMode({64, 48, fps});
    QList<qint64> stamps;
    QList<int> counters;
    connect(&source, &FrameSource::frame, this, [&](const QImage &image, qint64 ts) {
        stamps << ts;
        counters << PatternSource::readCounter(image);
    });
    source.start();
    // The last step may pass the minute. With 130 ms steps the clock ends at 462 * 130 = 60060 ms,
    // where the newest frame due is number 1441 at 60041 ms: 41 ms off, within the 42 ms allowed
    // at 24 fps.
    for (int t = 0; t < 60000; t += stepMs)
        clock.advance(stepMs);
    source.stop();
    clk::Clock::install(nullptr);
    // Rounded up so that a fraction doesn't tighten the limit: 33.3 ms at 30 fps becomes 34.
    const qint64 frameMs = qint64(std::ceil(1000.0 / fps));
    QVERIFY2(qAbs(stamps.last() - 60000) <= frameMs, qPrintable(QString::number(stamps.last())));
    // Strictly rising: a late timer turn must not send two frames with the same time.
    for (qsizetype i = 1; i < stamps.size(); ++i)
        QVERIFY(stamps[i] > stamps[i - 1]);
    // The time must come from the frame number, not from adding up rounded intervals. At 30 fps
    // frame 1800 belongs at 60000 ms; steps of 33 ms would put it at 59400.
    QCOMPARE(stamps.last(), qint64(counters.last() * 1000.0 / fps));
}

void tst_MediaDevices::cameraRunsOnlyWhileUsed()
{
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    Camera camera(std::make_unique<PatternSource>(), "Pattern");
    camera.setMode(640, 360, 15);
    QCOMPARE(camera.mode(), (CaptureMode{640, 360, 15}));
    QVERIFY(!camera.source()->isRunning());
    // Viewers are one of two kinds of use; the encoder's listeners, tested further down, are the
    // other.
    camera.addViewer();
    QVERIFY(camera.source()->isRunning());
    camera.removeViewer();
    QVERIFY(!camera.source()->isRunning());
    // Made before the first listener connects, so that it sees both changes. Watching this signal
    // doesn't count as listening to tags.
    QSignalSpy listened(camera.encoder(), &EncoderSource::listenedChanged);
    int tags = 0;
    // Connecting to the tag signal is itself what starts the camera; there is no separate start
    // call.
    auto c = connect(camera.encoder(), &rtmp::TagSource::tag, this, [&] { ++tags; });
    QVERIFY(camera.source()->isRunning());
    clock.advance(1000);
    QVERIFY(tags >= 15);
    disconnect(c);
    // Polled with the event loop running, so the stop needn't happen within disconnect().
    QTRY_VERIFY(!camera.source()->isRunning());
    // One change when the listener came and one when it left.
    QCOMPARE(listened.size(), 2);
    clk::Clock::install(nullptr);
}

void tst_MediaDevices::toneIsPacedByTheClock()
{
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    Microphone mic(std::make_unique<ToneSource>(440), "Tone");
    mic.setGain(50);
    QList<rtmp::FlvTag> tags;
    // As with the camera, listening to the encoder starts the source, before the clock first
    // moves.
    connect(mic.encoder(), &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) { tags << t; });
    QVERIFY(mic.source()->isRunning());
    for (int i = 0; i < 50; ++i)
        clock.advance(20);
    clk::Clock::install(nullptr);
    QCOMPARE(tags.size(), 50);
    // A tag carries the time at which its 20 ms begin: the first is at 0 and the fiftieth at 49 *
    // 20 = 980, though the clock has reached 1000.
    QCOMPARE(tags.last().timestamp, 980u);
}

void tst_MediaDevices::fileSourceReadsAtItsRate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    QProcess ff;
    // One second at 10 frames a second makes a clip of ten 320x180 pictures. Unlike a missing
    // camera, a missing ffmpeg fails the test, since waitForFinished() then returns false.
    ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=10",
                        "-t", "1", "-c:v", "mpeg4", "-y", path});
    QVERIFY(ff.waitForFinished(30000));
    QCOMPARE(ff.exitCode(), 0);
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    FileSource source(path);
    // Half the clip's width and height, so the size check below shows that the source scales.
    source.setMode({160, 90, 10});
    QSignalSpy finished(&source, &FileSource::finished);
    QList<QSize> sizes;
    connect(&source, &FrameSource::frame, this, [&](const QImage &image, qint64) { sizes << image.size(); });
    source.start();
    QCOMPARE(source.fileRate(), 10.0);
    // Ten frames need about a second; the spare turns let the source find the end of the file, and
    // the bound keeps the loop from hanging if it never does.
    for (int i = 0; i < 15 && finished.isEmpty(); ++i)
        clock.advance(100);
    clk::Clock::install(nullptr);
    QCOMPARE(sizes.size(), 10);
    QCOMPARE(sizes.first(), QSize(160, 90));
    QCOMPARE(finished.size(), 1);
}

void tst_MediaDevices::fileSourceReportsABadFile()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.mp4"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a video at all");
    // Closing flushes the text to disk before the source opens the file.
    f.close();
    FileSource source(f.fileName());
    QSignalSpy errors(&source, &FrameSource::error);
    source.start();
    // No event loop runs in between, so the error has to be emitted within start() itself.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0][0].toString().contains("bad.mp4"));
    QVERIFY(!source.isRunning());
}

void tst_MediaDevices::realCamera()
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty())
        QSKIP("this machine has no camera; the pattern and file sources cover the capture path");
    CameraSource source(cameras.first());
    source.setMode({320, 240, 15});
    QList<QImage> frames;
    connect(&source, &FrameSource::frame, this, [&](const QImage &image, qint64) { frames << image; });
    source.start();
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 3, 10000);
    // The frames must have the size asked for, whichever modes this camera offers.
    QCOMPARE(frames.first().size(), QSize(320, 240));
    source.stop();
}

void tst_MediaDevices::speakerWithoutDevice()
{
    if (!QMediaDevices::audioOutputs().isEmpty())
        QSKIP("this machine has an audio output; the missing-device path needs none");
    SpeakerOutput speaker;
    QVERIFY(!speaker.hasDevice());
    QSignalSpy unavailable(&speaker, &SpeakerOutput::unavailable);
    Pcm p;
    p.samples = QByteArray(640, 0);
    speaker.write("a", p, 1);
    speaker.write("a", p, 1);
    // Two writes but one signal: a missing device is reported once, not for each block of sound.
    QCOMPARE(unavailable.size(), 1);
    QVERIFY(unavailable[0][0].toString().contains("no audio output device"));
    MicrophoneSource mic;
    QSignalSpy micErrors(&mic, &AudioSource::error);
    // Checked apart from the outputs, because a machine can have a microphone and no speaker; this
    // half is then left out.
    if (QMediaDevices::audioInputs().isEmpty()) {
        mic.start();
        QCOMPARE(micErrors.size(), 1);
        QVERIFY(!mic.isRunning());
    }
}

QTEST_MAIN(tst_MediaDevices)
#include "tst_MediaDevices.moc"
