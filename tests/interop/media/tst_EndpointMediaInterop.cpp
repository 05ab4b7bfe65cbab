// An endpoint with the pattern camera and the tone microphone publishes its
// stream into the test media server, and ffprobe and ffmpeg judge what they
// get from it; streams that ffmpeg publishes are played by the endpoint,
// their video held until a screen asks for it.
#include "EndpointRig.h"
#include "ExternalTool.h"
#include "ServerApplication.h"
#include "media/Camera.h"
#include "media/Microphone.h"
#include "media/PatternSource.h"
#include "media/RecordingOutput.h"
#include "media/ToneSource.h"
#include "media/VideoDecoder.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "shell/ShellFixture.h"
#include "ui/Callout.h"
#include "ui/Slider.h"
#include "ui/ToggleSwitch.h"
#include "video/overlays/depo/MicControls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace session;

class tst_EndpointMediaInterop : public QObject {
    Q_OBJECT
private slots:
    void ownStreamAsFfprobeSeesIt();
    void ffmpegStreamsPlayWithVideoHeld_data();
    void ffmpegStreamsPlayWithVideoHeld();
    void badTagsFailOneStreamOnly();
    void gainSliderSetsTheLevelOthersHear();
};

namespace {

amf::Value ownRecord(int width, int height, int rate, int compression)
{
    amf::Value profile = amf::Value::record({{"VProfile_ID", 3},
                                             {"VProfile_Width", width},
                                             {"VProfile_Height", height},
                                             {"VProfile_Rate", rate},
                                             {"VProfile_Compression", compression}});
    return amf::Value::record(
        {{"Permissions", amf::Value::record({{"hasSWAudio", true}, {"hasSWVideo", true}, {"VideoProfile", profile}})}});
}

// Connects, takes the initial data and leaves the virtual clock, so that the
// camera, the tone and the tools run in real time.
bool joinInRealTime(EndpointRig &rig, const QString &meetingType = QStringLiteral("Standard"))
{
    if (!rig.connectFirst(meetingType) || !rig.deliverInitialData())
        return false;
    clk::Clock::install(nullptr);
    return true;
}

QString rtmpUrl(const EndpointRig &rig)
{
    return QStringLiteral("rtmp://127.0.0.1:%1").arg(rig.server.rtmpPort());
}

QStringList playArgs(const EndpointRig &rig, const QString &stream)
{
    return {"-rtmp_app", "meet/42", "-rtmp_playpath", stream, "-rtmp_live", "live", "-i", rtmpUrl(rig)};
}

} // namespace

void tst_EndpointMediaInterop::ownStreamAsFfprobeSeesIt()
{
    EndpointRig rig;
    QVERIFY(joinInRealTime(rig));
    FMSEndpoint &e = *rig.endpoint;
    e.o_AllUsers.insert(e.userID(), ownRecord(640, 360, 15, 80));
    auto *camera = new media::Camera(std::make_unique<media::PatternSource>(), "Pattern", &e);
    auto *mic = new media::Microphone(std::make_unique<media::ToneSource>(440, 0.5), "Tone", &e);
    e.userCamera = camera;
    e.userMicrophone = mic;
    e.hasVideo = e.hasMic = true;
    e.initCamOn = e.initMicOn = true;
    e.beginMyStream();
    QCOMPARE(e.camMuted, false);
    QCOMPARE(e.micMuted, false);
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream(e.userID()) && rig.app->stream(e.userID())->isPublished(), 5000);
    QCOMPARE(camera->mode(), (media::CaptureMode{640, 360, 15}));
    QCOMPARE(camera->encoder()->keyFrameInterval(), 15);
    QCOMPARE(camera->encoder()->quality(), 80);
    QCOMPARE(mic->encodeQuality(), 6);
    QCOMPARE(mic->silenceLevel(), 0);

    QTemporaryDir dir;
    const QString raw = dir.filePath("audio.raw");
    QStringList probe = {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height,sample_rate,channels",
                         "-show_entries", "frame=media_type,key_frame", "-read_intervals", "%+4", "-of", "json"};
    ToolGuard ffprobe(ExternalTool::start("ffprobe", probe + playArgs(rig, e.userID()), false));
    ToolGuard ffmpeg(ExternalTool::start(
        "ffmpeg", QStringList{"-hide_banner", "-loglevel", "error"} + playArgs(rig, e.userID())
                      + QStringList{"-t", "3", "-vn", "-f", "s16le", "-ac", "1", "-ar", "16000", "-y", raw}));
    QVERIFY2(ExternalTool::wait(ffprobe.p, 30000), ffprobe.p->readAllStandardError().constData());
    QVERIFY2(ExternalTool::wait(ffmpeg.p, 30000), ffmpeg.p->readAll().constData());

    const QJsonObject json = QJsonDocument::fromJson(ffprobe.p->readAllStandardOutput()).object();
    QJsonObject video, audio;
    for (const QJsonValue &s : json["streams"].toArray())
        (s["codec_type"].toString() == "video" ? video : audio) = s.toObject();
    QCOMPARE(video["codec_name"].toString(), QString("flv1"));
    QCOMPARE(video["width"].toInt(), 640);
    QCOMPARE(video["height"].toInt(), 360);
    QCOMPARE(audio["codec_name"].toString(), QString("speex"));
    QCOMPARE(audio["sample_rate"].toString(), QString("16000"));
    QCOMPARE(audio["channels"].toInt(), 1);
    // Key frames every 15 video frames, counted from the first one seen.
    QList<int> keys;
    int n = 0;
    for (const QJsonValue &f : json["frames"].toArray()) {
        if (f["media_type"].toString() != "video")
            continue;
        if (f["key_frame"].toInt() == 1)
            keys << n;
        ++n;
    }
    QVERIFY2(keys.size() >= 2 && n >= 40, qPrintable(QString("%1 frames, key frames at %2").arg(n).arg(keys.size())));
    for (int i = 1; i < keys.size(); ++i)
        QCOMPARE(keys[i] - keys[i - 1], 15);

    QFile f(raw);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray samples = f.readAll();
    QVERIFY2(samples.size() > 16000 * 2 * 2, qPrintable(QString::number(samples.size())));
    QVERIFY(media::RecordingOutput::level(samples) > 0.1);
    QVERIFY(std::abs(media::RecordingOutput::dominantFrequency(samples, 16000) - 440) <= 10);
    QCOMPARE(media::RecordingOutput::silentRuns(samples.left(samples.size() - 16000), 16000, 30), 0);
}

void tst_EndpointMediaInterop::ffmpegStreamsPlayWithVideoHeld_data()
{
    QTest::addColumn<QStringList>("codecs");
    QTest::addColumn<int>("rate");
    QTest::addRow("Sorenson + Nellymoser") << QStringList{"-c:v", "flv", "-c:a", "nellymoser"} << 22050;
    QTest::addRow("H.264 + AAC") << QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency",
                                                "-g", "15", "-c:a", "aac"} << 44100;
    QTest::addRow("Sorenson + Speex") << QStringList{"-c:v", "flv", "-c:a", "libspeex"} << 16000;
}

void tst_EndpointMediaInterop::ffmpegStreamsPlayWithVideoHeld()
{
    QFETCH(QStringList, codecs);
    QFETCH(int, rate);
    EndpointRig rig;
    QVERIFY(joinInRealTime(rig));
    FMSEndpoint &e = *rig.endpoint;
    media::RecordingOutput output;
    e.setAudioOutput(&output);
    const QString name = QStringLiteral("p-7");
    ToolGuard publisher(ExternalTool::start(
        "ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                              "testsrc=size=320x240:rate=15", "-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=660:sample_rate=%1").arg(rate), "-t", "20"}
                      + codecs + QStringList{"-ac", "1", "-f", "flv", "-rtmp_app", "meet/42", "-rtmp_playpath", name, rtmpUrl(rig)}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream(name) && rig.app->stream(name)->isPublished(), 10000);

    // A participant's stream runs a while before the user joins: its codec
    // headers are at the server by then.
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream(name)->relayedMessages() > 40, 10000);
    e.subStream(name);
    media::Video *video = e.getIncomingVideo(name);
    QVERIFY(video);
    // Audio flows; video is held.
    QTRY_VERIFY_WITH_TIMEOUT(output.track(name) && output.track(name)->samples.size() > 2 * rate, 10000);
    QCOMPARE(video->framesShown(), quint64(0));
    // The server's record shows the switches: off from the subscription on,
    // on once the screen asked.
    const auto switches = [&] {
        QStringList out;
        for (const mediaserver::TrafficEntry &t : rig.server.record().named("receiveVideo", mediaserver::TrafficEntry::In))
            out << (t.detail.endsWith("(true)") ? "on" : t.detail.endsWith("(false)") ? "off" : t.detail);
        out.removeDuplicates();
        return out;
    };
    QCOMPARE(switches(), QStringList{"off"});

    e.setStreamReceives(name, std::nullopt, true);
    QTRY_VERIFY_WITH_TIMEOUT(video->framesShown() >= 5, 10000);
    QCOMPARE(video->frameSize(), QSize(320, 240));
    QCOMPARE(switches(), (QStringList{"off", "on"}));

    const media::RecordingOutput::Track *t = output.track(name);
    QVERIFY(media::RecordingOutput::level(t->samples) > 0.05);
    QVERIFY2(std::abs(media::RecordingOutput::dominantFrequency(t->samples, t->sampleRate) - 660) <= 10,
             qPrintable(QString::number(media::RecordingOutput::dominantFrequency(t->samples, t->sampleRate))));
    auto *decoding = qobject_cast<media::VideoObject *>(video); // this program links the media layer
    QVERIFY(decoding);
    QCOMPARE(decoding->decoder()->errors(), quint64(0));
}

void tst_EndpointMediaInterop::badTagsFailOneStreamOnly()
{
    EndpointRig rig;
    QVERIFY(joinInRealTime(rig));
    FMSEndpoint &e = *rig.endpoint;
    media::RecordingOutput output;
    e.setAudioOutput(&output);
    e.subStream("good");
    e.subStream("bad");
    for (const char *n : {"good", "bad"})
        e.setStreamReceives(n, std::nullopt, true);
    // Our own client publishes both: good Sorenson pictures into one, and
    // into the other garbage, a truncated tag, a lying H.264 header and an
    // unknown codec, then good pictures again.
    rtmp::Connection publisher;
    publisher.connect(QStringLiteral("%1/meet/42").arg(rtmpUrl(rig)));
    QTRY_VERIFY_WITH_TIMEOUT(publisher.isConnected(), 5000);
    rtmp::Stream good(&publisher), bad(&publisher);
    good.publish("good");
    bad.publish("bad");
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream("bad") && rig.app->stream("bad")->isPublished()
                                 && rig.app->stream("good") && rig.app->stream("good")->isPublished(), 5000);
    media::VideoEncoder enc;
    QList<rtmp::FlvTag> pictures;
    connect(&enc, &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) { pictures << t; });
    for (int i = 0; i < 10; ++i)
        enc.encode(media::PatternSource::render(quint32(i), QSize(160, 120)), i * 66);
    const QList<rtmp::FlvTag> broken{
        {rtmp::FlvTag::Video, 700, QByteArray("\x12\xde\xad\xbe\xef", 5)},
        {rtmp::FlvTag::Video, 710, QByteArray("\x17\x00", 2)},
        {rtmp::FlvTag::Video, 720, QByteArray("\x17\x00\x00\x00\x00\x01\x42\x00\x1e\xff\xe1\x00\x50\x67", 14)},
        {rtmp::FlvTag::Video, 730, QByteArray("\x1c\x01\x02", 3)},
        {rtmp::FlvTag::Audio, 740, QByteArray("\xaf\x00\x12", 3)},
    };
    QSignalSpy badErrors(e.getIncomingVideo("bad"), &media::Video::error);
    QSignalSpy goodErrors(e.getIncomingVideo("good"), &media::Video::error);
    for (const rtmp::FlvTag &t : pictures.mid(0, 5)) {
        good.writeTag(t);
        bad.writeTag(t);
    }
    for (const rtmp::FlvTag &t : broken)
        bad.writeTag(t);
    for (const rtmp::FlvTag &t : pictures.mid(5)) {
        good.writeTag(t);
        bad.writeTag(t);
    }
    QTRY_COMPARE_WITH_TIMEOUT(e.getIncomingVideo("good")->framesShown(), quint64(10), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(badErrors.size(), 4, 10000);
    QCOMPARE(goodErrors.size(), 0);
    QVERIFY(badErrors[1][0].toString().contains("needs 5 bytes"));
    QVERIFY(badErrors[2][0].toString().contains("parameter set of 80 bytes"));
    QVERIFY(badErrors[3][0].toString().contains("codec id 12 unknown"));
    QVERIFY(rig.logged("FMSEndpoint stream bad: audio tag: AAC sequence header"));
    // The broken stream shows pictures again after its errors; the meeting goes on.
    QTRY_VERIFY_WITH_TIMEOUT(e.getIncomingVideo("bad")->framesShown() >= 8, 10000);
    QVERIFY(e.connected());
}

QTEST_MAIN(tst_EndpointMediaInterop)
#include "tst_EndpointMediaInterop.moc"

// The deposition's microphone control: the slider's gain is what a player
// of the own stream hears from the server (ffmpeg plays it and its samples
// are measured).
void tst_EndpointMediaInterop::gainSliderSetsTheLevelOthersHear()
{
    ShellFixture shell;
    EndpointRig rig;
    QVERIFY(joinInRealTime(rig, QStringLiteral("Deposition")));
    FMSEndpoint &e = *rig.endpoint;
    shell.app->o_MediaServer = &e;
    e.o_AllUsers.insert(e.userID(), ownRecord(320, 240, 15, 80));
    auto *mic = new media::Microphone(std::make_unique<media::ToneSource>(440, 0.5), "Tone", &e);
    e.userMicrophone = mic;
    e.hasMic = true;
    e.beginMyStream();
    QTRY_VERIFY_WITH_TIMEOUT(rig.app->stream(e.userID()) && rig.app->stream(e.userID())->isPublished(), 5000);

    auto *callout = new ui::Callout;
    auto *control = new brevaxis::overlays::MicControls;
    callout->setContent(control);
    callout->open(shell.screen, false);
    QTRY_VERIFY(control->isVisible());
    QVERIFY(!control->ts_Mic->isChecked());
    control->ts_Mic->click(); // the user turns the audio on
    QVERIFY(!e.micMuted);
    QTemporaryDir dir;
    const auto levelHeard = [&](double gain) {
        emit control->hs_MicGain->changed(gain); // the user's drag
        const QString raw = dir.filePath(QStringLiteral("gain-%1.raw").arg(gain));
        ToolGuard ffmpeg(ExternalTool::start(
            "ffmpeg", QStringList{"-hide_banner", "-loglevel", "error"} + playArgs(rig, e.userID())
                          + QStringList{"-t", "2", "-vn", "-f", "s16le", "-ac", "1", "-ar", "16000", "-y", raw}));
        if (!ExternalTool::wait(ffmpeg.p, 30000))
            return -1.0;
        QFile f(raw);
        if (!f.open(QIODevice::ReadOnly))
            return -1.0;
        const QByteArray samples = f.readAll();
        return media::RecordingOutput::level(samples.mid(samples.size() / 2)); // after the change has reached it
    };
    const double quiet = levelHeard(15);
    QCOMPARE(mic->gain(), 15);
    const double loud = levelHeard(85);
    QCOMPARE(mic->gain(), 85);
    QCOMPARE(shell.app->o_userSettings.get(u"gain").toDouble(), 85.0);
    QVERIFY2(quiet > 0 && loud > 2 * quiet, qPrintable(QStringLiteral("level %1 at gain 15, %2 at gain 85").arg(quiet).arg(loud)));
    callout->close(false);
    shell.app->o_MediaServer = nullptr;
}
