// The stream codecs: the tag-header reader over good and broken bytes, the
// Sorenson and Speex encoders into our own decoders and back (the burnt-in
// frame number and the tone survive), and a bad tag failing alone.
#include "media/AudioDecoder.h"
#include "media/AudioSource.h"
#include "media/FlvMediaHeader.h"
#include "media/PatternSource.h"
#include "media/RecordingOutput.h"
#include "media/SpeexEncoder.h"
#include "media/ToneSource.h"
#include "media/VideoDecoder.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"

#include <QVideoFrame>
#include <QVideoSink>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace media;

// Each test builds its own objects, so nothing carries over from one to the next. Two of them run
// the ffmpeg program and fail where it is not installed.
class tst_MediaCodecs : public QObject {
    Q_OBJECT
private slots:
    void videoHeader_data();
    void videoHeader();
    void audioHeader_data();
    void audioHeader();
    void sorensonRoundTrip();
    void keyFrameInterval_data();
    void keyFrameInterval();
    void encoderIdleWithoutListener();
    void encoderBytesFollowQuality_data();
    void encoderBytesFollowQuality();
    void speexRoundTrip();
    void gain_data();
    void gain();
    void badVideoTagFailsAlone();
    void badAudioTagsFailAlone();
    void mp3RateComesFromTheFrames();
};

namespace {
// Takes ints so that tables can list values above 127, such as 0xff, without narrowing errors;
// each is cut to one byte. Zero bytes are kept.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}
} // namespace

void tst_MediaCodecs::videoHeader_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("payloadOffset");
    QTest::addColumn<QString>("error"); // a piece of the error text, empty when sound
    // The first byte holds the frame type in its high four bits and the codec in its low four:
    // 0x12 is type 1, a key frame, with codec 2. The payload follows at offset 1.
    QTest::addRow("Sorenson key frame") << bytes({0x12, 0, 0}) << 2 << 1 << "";
    QTest::addRow("VP6 carries its adjustment byte") << bytes({0x14, 0x21, 9}) << 4 << 2 << "";
    QTest::addRow("VP6 without its adjustment byte") << bytes({0x24}) << 4 << 1 << "adjustment byte missing";
    // After the adjustment byte come three bytes of alpha offset, here 0 0 9, but only one byte of
    // data is left for it to point into.
    QTest::addRow("VP6 alpha offset past the end") << bytes({0x15, 0, 0, 0, 9, 1}) << 5 << 2 << "alpha offset 9";
    // H.264 adds a packet type byte and a three-byte time offset, so the payload starts at 5. Here
    // it is a four-byte length of 1 and one byte of picture data.
    QTest::addRow("H.264 picture") << bytes({0x27, 1, 0, 0, 0x28, 0, 0, 0, 1, 0x41}) << 7 << 5 << "";
    QTest::addRow("H.264 header too short") << bytes({0x17, 0, 0}) << 7 << 1 << "needs 5 bytes";
    // Packet type 0 marks a decoder configuration. It starts with version 1; further on, 0xe1
    // announces one sequence parameter set, whose length 0 2 covers 0x67 0x42, and then one
    // picture parameter set of length 1 follows, 0x68.
    QTest::addRow("H.264 sequence header sound")
        << bytes({0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 2, 0x67, 0x42, 1, 0, 1, 0x68}) << 7 << 5 << "";
    // The same bytes, except that the first set claims 40 bytes while only 6 remain.
    QTest::addRow("H.264 sequence header lies about its set's size")
        << bytes({0x17, 0, 0, 0, 0, 1, 0x42, 0, 0x1e, 0xff, 0xe1, 0, 40, 0x67, 0x42, 1, 0, 1, 0x68}) << 7 << 5
        << "parameter set of 40 bytes";
    QTest::addRow("H.264 sequence header of a wrong version")
        << bytes({0x17, 0, 0, 0, 0, 2, 0x42, 0, 0x1e, 0xff, 0xe1, 0}) << 7 << 5 << "version 2";
    QTest::addRow("unknown codec id") << bytes({0x1c, 1, 2}) << 12 << 1 << "codec id 12 unknown";
    QTest::addRow("unknown frame type") << bytes({0x72, 1}) << 2 << 1 << "frame type 7";
    QTest::addRow("empty body") << QByteArray() << 0 << 0 << "empty body";
}

void tst_MediaCodecs::videoHeader()
{
    QFETCH(QByteArray, body);
    QFETCH(int, codec);
    QFETCH(int, payloadOffset);
    QFETCH(QString, error);
    const VideoTagHeader h = parseVideoTag(body);
    // Compared in the failing rows too: the parser has to report the codec it read even when it
    // rejects the rest. The payload offset counts only for sound bodies.
    QCOMPARE(h.codec, codec);
    if (error.isEmpty()) {
        QVERIFY2(h.ok(), qPrintable(h.toString()));
        QCOMPARE(h.payloadOffset, payloadOffset);
    } else {
        QVERIFY2(h.error.contains(error), qPrintable(h.toString()));
    }
}

void tst_MediaCodecs::audioHeader_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("error");
    // The first byte holds the format in four bits, the rate in two, then one bit for sample size
    // and one for stereo. 0xbe is format 11 with rate bits 3, which elsewhere mean 44 kHz, but
    // Speex must still give 16000.
    QTest::addRow("Speex is 16 kHz mono whatever the bits say") << bytes({0xbe, 1}) << 11 << 16000 << 1 << "";
    QTest::addRow("Nellymoser 44 kHz mono") << bytes({0x6e, 1}) << 6 << 44100 << 1 << "";
    // Format 5 fixes the rate at 8 kHz; the rate bits of 0x52 are 0, which would otherwise mean
    // 5512.
    QTest::addRow("Nellymoser 8 kHz") << bytes({0x52, 1}) << 5 << 8000 << 1 << "";
    QTest::addRow("MP3 stereo 44 kHz") << bytes({0x2f, 1}) << 2 << 44100 << 2 << "";
    QTest::addRow("G.711 mu-law") << bytes({0x82, 1}) << 8 << 8000 << 1 << "";
    QTest::addRow("AAC raw") << bytes({0xaf, 1, 2}) << 10 << 44100 << 2 << "";
    // 0x12 0x10 splits into five bits of object type, 2, four bits of rate index, 4 for 44100, and
    // four bits of channels, 2.
    QTest::addRow("AAC sequence header sound") << bytes({0xaf, 0, 0x12, 0x10}) << 10 << 44100 << 2 << "";
    QTest::addRow("AAC sequence header cut short") << bytes({0xaf, 0, 0x12}) << 10 << 44100 << 2 << "needs at least 2";
    // 0x17 0x90 has the four rate index bits all set, which gives 15.
    QTest::addRow("AAC sequence header with rate index 15") << bytes({0xaf, 0, 0x17, 0x90}) << 10 << 44100 << 2 << "rate index 15";
    QTest::addRow("AAC packet type missing") << bytes({0xaf}) << 10 << 44100 << 2 << "packet type missing";
    QTest::addRow("unknown sound format") << bytes({0xc2, 1}) << 12 << 5512 << 1 << "sound format 12 unknown";
}

void tst_MediaCodecs::audioHeader()
{
    QFETCH(QByteArray, body);
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QString, error);
    const AudioTagHeader h = parseAudioTag(body);
    // As with video, the format must be reported even for a rejected body, while rate and channels
    // are compared only for sound ones.
    QCOMPARE(h.format, format);
    if (error.isEmpty()) {
        QVERIFY2(h.ok(), qPrintable(h.toString()));
        QCOMPARE(h.sampleRate, rate);
        QCOMPARE(h.channels, channels);
    } else {
        QVERIFY2(h.error.contains(error), qPrintable(h.toString()));
    }
}

namespace {
// Encodes `frames` pattern pictures and collects the tags.
QList<rtmp::FlvTag> encodePattern(VideoEncoder &enc, QSize size, int frames)
{
    QList<rtmp::FlvTag> tags;
    QObject::connect(&enc, &rtmp::TagSource::tag, &enc, [&](const rtmp::FlvTag &t) { tags << t; });
    // Frames are stamped at 15 a second in whole milliseconds: 0, 66, 133, 200 and so on. The
    // index i is also what the picture carries as its number.
    for (int i = 0; i < frames; ++i)
        enc.encode(PatternSource::render(quint32(i), size), i * 1000 / 15);
    return tags;
}
} // namespace

void tst_MediaCodecs::sorensonRoundTrip()
{
    VideoEncoder enc;
    enc.setQuality(0, 80);
    enc.setKeyFrameInterval(15);
    // With a key frame every 15, twenty frames take the decoder across a second key frame at index
    // 15.
    const QList<rtmp::FlvTag> tags = encodePattern(enc, QSize(640, 360), 20);
    QCOMPARE(tags.size(), 20);
    QCOMPARE(tags.first().codecId(), 2);
    QVERIFY(tags.first().isKeyFrame());

    VideoObject video;
    QList<int> counters;
    // Reads the number back from each picture as it is shown, so a lost, repeated or reordered
    // frame changes the list.
    connect(&video, &VideoObject::frameShown, this, [&] { counters << PatternSource::readCounter(video.lastImage()); });
    for (const rtmp::FlvTag &t : tags)
        QVERIFY(video.decode(t));
    QCOMPARE(video.frameSize(), QSize(640, 360));
    QCOMPARE(video.framesShown(), quint64(20));
    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected << i;
    QCOMPARE(counters, expected);
    // Besides lastImage, the picture has to reach the video sink at full size.
    QVERIFY(video.videoSink()->videoFrame().isValid());
    QCOMPARE(video.videoSink()->videoFrame().size(), QSize(640, 360));
}

void tst_MediaCodecs::keyFrameInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("bandwidth");
    QTest::addRow("every 15 at fixed quality") << 15 << 0;
    // The rate limit may change how coarsely pictures are coded, but it must not move the key
    // frames.
    QTest::addRow("every 5 under a 30 kB/s limit") << 5 << 30000;
}

void tst_MediaCodecs::keyFrameInterval()
{
    QFETCH(int, interval);
    QFETCH(int, bandwidth);
    VideoEncoder enc;
    enc.setQuality(bandwidth, 80);
    enc.setKeyFrameInterval(interval);
    // 46 frames end just on a key frame for both intervals: 0, 15, 30, 45 for 15, and ten from 0
    // to 45 for 5.
    const QList<rtmp::FlvTag> tags = encodePattern(enc, QSize(320, 240), 46);
    QList<int> keys;
    for (int i = 0; i < tags.size(); ++i)
        if (tags[i].isKeyFrame())
            keys << i;
    QList<int> expected;
    for (int i = 0; i < 46; i += interval)
        expected << i;
    QCOMPARE(keys, expected);
}

void tst_MediaCodecs::encoderIdleWithoutListener()
{
    VideoEncoder enc;
    QSignalSpy listened(&enc, &EncoderSource::listenedChanged);
    enc.encode(PatternSource::render(0, QSize(160, 120)), 0);
    // Nothing is connected to the tag signal yet, so the picture is not encoded at all. The spy
    // watches another signal and does not count as a listener.
    QCOMPARE(enc.framesEncoded(), quint64(0));
    QList<rtmp::FlvTag> tags;
    auto c = connect(&enc, &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) { tags << t; });
    enc.encode(PatternSource::render(1, QSize(160, 120)), 66);
    enc.encode(PatternSource::render(2, QSize(160, 120)), 133);
    disconnect(c);
    // One change for the connection and one for the disconnection. The wait leaves room for the
    // second to arrive through the event loop.
    QTRY_COMPARE(listened.size(), 2);
    c = connect(&enc, &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) { tags << t; });
    enc.encode(PatternSource::render(3, QSize(160, 120)), 200);
    // A stream that attaches again starts on a key frame.
    QCOMPARE(tags.size(), 3);
    // Picture 0 went to nobody, so the three tags are pictures 1, 2 and 3. Only the second of them
    // continues an unbroken stream and may depend on the picture before it.
    QVERIFY(tags[0].isKeyFrame());
    QVERIFY(!tags[1].isKeyFrame());
    QVERIFY(tags[2].isKeyFrame());
    QCOMPARE(listened.size(), 3);
}

void tst_MediaCodecs::encoderBytesFollowQuality_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("quality");
    QTest::addRow("640x480 at 80") << QSize(640, 480) << 80;
    QTest::addRow("320x240 at 80") << QSize(320, 240) << 80;
    QTest::addRow("320x240 at 30") << QSize(320, 240) << 30;
    QTest::addRow("320x240 at 100 (quantiser 2)") << QSize(320, 240) << 100;
}

// Camera-like pictures (a moving pattern with sensor noise) coded at the
// quality's quantiser take about the bytes ffmpeg's own Sorenson encoder
// writes at that quantiser, size and key-frame interval.
void tst_MediaCodecs::encoderBytesFollowQuality()
{
    QFETCH(QSize, size);
    QFETCH(int, quality);
    const int frames = 30;
    // The same quantiser goes to ffmpeg through -q:v, so both encoders work with equally coarse
    // steps.
    const int q = VideoEncoder::quantiserFor(quality);
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("camera.bgra"));
    const QString coded = dir.filePath(QStringLiteral("camera.h263"));
    const QString dims = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QProcess ff;
    // The noisy pictures are first written out raw, so that both encoders are fed exactly the same
    // pixels.
    ff.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "testsrc2=size=" + dims + ":rate=15,noise=alls=12:allf=t", "-frames:v",
                                        QString::number(frames), "-pix_fmt", "bgra", "-f", "rawvideo", raw});
    QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
    // Key frames come every 15 pictures, as set on our encoder below; the huge scene-change
    // threshold prevents extra ones, and B-frames are off. The output has no container, so the
    // file's size is that of the coded pictures alone.
    ff.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra",
                                        "-s", dims, "-r", "15", "-i", raw, "-c:v", "flv", "-q:v", QString::number(q),
                                        "-g", "15", "-bf", "0", "-sc_threshold", "1000000000", "-f", "rawvideo", coded});
    QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
    const qint64 theirs = QFileInfo(coded).size();
    QVERIFY(theirs > 0);

    QFile in(raw);
    QVERIFY(in.open(QIODevice::ReadOnly));
    VideoEncoder enc;
    enc.setQuality(0, quality);
    enc.setKeyFrameInterval(15);
    qint64 ours = 0;
    int tags = 0;
    connect(&enc, &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) {
        // ffmpeg's raw output has no such byte, so counting it would tilt the comparison, most of
        // all for small pictures.
        ours += t.data.size() - 1; // the tag's own header byte
        ++tags;
    });
    const qsizetype pictureBytes = qsizetype(size.width()) * size.height() * 4;
    for (int i = 0; i < frames; ++i) {
        const QByteArray pixels = in.read(pictureBytes);
        QCOMPARE(pixels.size(), pictureBytes);
        // The image wraps the buffer without copying it, so pixels must outlive picture. On a
        // little-endian machine, bgra bytes are laid out just as Format_RGB32 expects, and rows of
        // four-byte pixels need no padding.
        const QImage picture(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(),
                             QImage::Format_RGB32);
        enc.encode(picture, i * 1000 / 15);
    }
    // A skipped picture would lower our total and make the ratio meaningless.
    QCOMPARE(tags, frames);
    const double ratio = double(ours) / double(theirs);
    // 1 / 1.1 is about 0.91, so neither side may exceed the other by more than a tenth.
    QVERIFY2(ratio <= 1.1 && ratio >= 1 / 1.1,
             qPrintable(QStringLiteral("quantiser %1: %2 bytes, ffmpeg %3 (%4x)").arg(q).arg(ours).arg(theirs).arg(ratio)));
}

void tst_MediaCodecs::speexRoundTrip()
{
    ToneSource tone(1000, 0.5);
    SpeexEncoder enc;
    QList<rtmp::FlvTag> tags;
    connect(&enc, &rtmp::TagSource::tag, this, [&](const rtmp::FlvTag &t) { tags << t; });
    // 320 samples at 16 kHz last 20 ms, so 50 blocks make one second of sound and the second tag
    // is stamped 20.
    for (int i = 0; i < 50; ++i)
        enc.encode(tone.next(320));
    QCOMPARE(tags.size(), 50);
    // The high four bits are 11 for Speex; the low ones say 16-bit mono, with rate bits of 0
    // although the sound is 16 kHz.
    QCOMPARE(quint8(tags.first().data[0]), quint8(0xB2));
    QCOMPARE(tags[1].timestamp, 20u);

    AudioDecoder dec;
    RecordingOutput out;
    connect(&dec, &AudioDecoder::pcm, this, [&](const Pcm &p) { out.write("s", p, 1); });
    for (const rtmp::FlvTag &t : tags)
        QVERIFY(dec.decode(t));
    const RecordingOutput::Track *t = out.track("s");
    QVERIFY(t);
    QCOMPARE(t->sampleRate, 16000);
    QCOMPARE(t->gaps, 0);
    // The codec is lossy, so samples cannot be compared one by one. The sound must instead be loud
    // enough, keep its pitch within 10 Hz and show no silent stretches where a block went missing.
    QVERIFY(RecordingOutput::level(t->samples) > 0.1);
    QVERIFY(std::abs(RecordingOutput::dominantFrequency(t->samples, 16000) - 1000) <= 10);
    QCOMPARE(RecordingOutput::silentRuns(t->samples, 16000, 20), 0);
}

void tst_MediaCodecs::gain_data()
{
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("expected");
    // Gain works as a factor of gain / 50, so 100 turns 1000 into 2000. Results beyond 16 bits are
    // clipped and do not wrap: 60000 becomes 32767 and -60000 becomes -32768.
    QTest::addRow("0 silences") << 0 << 1000 << 0;
    QTest::addRow("50 keeps") << 50 << 1000 << 1000;
    QTest::addRow("100 doubles") << 100 << 1000 << 2000;
    QTest::addRow("100 clips at full scale") << 100 << 30000 << 32767;
    QTest::addRow("over 100 counts as 100") << 150 << -30000 << -32768;
}

void tst_MediaCodecs::gain()
{
    QFETCH(int, gain);
    QFETCH(int, sample);
    QFETCH(int, expected);
    Pcm p;
    const qint16 s = qint16(sample);
    // Makes a buffer of exactly one 16-bit sample, which applyGain then changes in place.
    p.samples = QByteArray(reinterpret_cast<const char *>(&s), 2);
    AudioSource::applyGain(p, gain);
    QCOMPARE(int(p.data()[0]), expected);
}

void tst_MediaCodecs::badVideoTagFailsAlone()
{
    VideoEncoder enc;
    enc.setQuality(0, 80);
    const QList<rtmp::FlvTag> tags = encodePattern(enc, QSize(320, 240), 3);
    VideoDecoder dec;
    QSignalSpy errors(&dec, &VideoDecoder::error);
    // A good key frame goes first, so that the bad tags meet a decoder that is already running.
    QVERIFY(dec.decode(tags[0]));
    // The header byte 0x22 is valid, type 2 with codec 2, so the fault shows only in the picture
    // data. The length is given because the bytes include a zero, which would end a C string
    // early.
    rtmp::FlvTag garbage{rtmp::FlvTag::Video, 70, QByteArray("\x22\xff\x00\x13\x37garbage", 12)};
    // Only the header byte is left, with no picture data behind it.
    rtmp::FlvTag truncated{rtmp::FlvTag::Video, 80, tags[1].data.left(1)};
    rtmp::FlvTag unknown{rtmp::FlvTag::Video, 90, bytes({0x1d, 1, 2, 3})};
    // A well-formed H.264 picture, packet type 1, that cannot be decoded because no configuration
    // came before it.
    rtmp::FlvTag avcBeforeHeader{rtmp::FlvTag::Video, 100, bytes({0x17, 1, 0, 0, 0, 0, 0, 0, 1, 0x65})};
    for (const rtmp::FlvTag &bad : {garbage, truncated, unknown, avcBeforeHeader})
        QVERIFY(!dec.decode(bad));
    // One error for each bad tag and none for the good one; the order of the list gives the
    // indexes used below.
    QCOMPARE(errors.size(), 4);
    QVERIFY(errors[2].at(0).toString().contains("codec id 13 unknown"));
    QVERIFY(errors[3].at(0).toString().contains("before its sequence header"));
    // The stream goes on: the next key frame decodes.
    const QList<rtmp::FlvTag> more = encodePattern(enc, QSize(320, 240), 1);
    // A key frame needs no earlier picture, so the first tag can be decoded again. Comparing the
    // count shows that a picture really came out, beyond decode() returning true.
    const quint64 before = dec.pictures();
    QVERIFY(dec.decode(tags[0]));
    QVERIFY(dec.pictures() > before);
    Q_UNUSED(more);
}

void tst_MediaCodecs::badAudioTagsFailAlone()
{
    AudioDecoder dec;
    QSignalSpy errors(&dec, &AudioDecoder::error);
    QList<Pcm> pcm;
    connect(&dec, &AudioDecoder::pcm, this, [&](const Pcm &p) { pcm << p; });
    // All the bad tags go into one decoder in turn, so the sound decoded at the end shows that
    // none of them left it stuck.
    QVERIFY(!dec.decode({rtmp::FlvTag::Audio, 0, bytes({0xaf, 0, 0x12})}));        // AAC header cut short
    QVERIFY(!dec.decode({rtmp::FlvTag::Audio, 0, bytes({0xaf, 1, 0x21, 0x10})}));  // AAC data before a header
    QVERIFY(!dec.decode({rtmp::FlvTag::Audio, 0, bytes({0xd2, 1, 2})}));           // format 13
    QVERIFY(!dec.decode({rtmp::FlvTag::Audio, 0, bytes({0xb2})}));                 // Speex without data
    QCOMPARE(errors.size(), 4);
    // G.711 mu-law decodes after all that: 160 bytes are 20 ms at 8 kHz.
    QVERIFY(dec.decode({rtmp::FlvTag::Audio, 20, bytes({0x82}) + QByteArray(160, char(0x55))}));
    QCOMPARE(pcm.size(), 1);
    // The rate bits of 0x82 are 0, yet G.711 must give 8000. Each mu-law byte expands to one
    // sample, hence 160 frames.
    QCOMPARE(pcm[0].sampleRate, 8000);
    QCOMPARE(pcm[0].frames(), 160);
}

// An FLV audio header cannot say 48 kHz: a 48 kHz MP3 stream's tags say
// 44.1 kHz. Every PCM run, the first included, carries the frames' own rate.
void tst_MediaCodecs::mp3RateComesFromTheFrames()
{
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    QProcess ff;
    // Half a second of mono at 48 kHz. The information frame and the ID3 header are switched off
    // so that the file begins with a sound frame, as the walk below requires.
    ff.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "sine=frequency=440:sample_rate=48000", "-t", "0.5", "-ac", "1", "-c:a", "libmp3lame",
                                        "-b:a", "64k", "-write_xing", "0", "-id3v2_version", "0", mp3});
    QVERIFY(ff.waitForFinished(30000) && ff.exitCode() == 0);
    QFile f(mp3);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    // MPEG-1 layer III frames: 144 x bit rate / sample rate bytes, plus padding.
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // Indexed by two header bits; the value 3 is reserved and has no entry. In the bit rate table,
    // index 0 gives a length of at most 1, which the length check rejects.
    static const int rates[] = {44100, 48000, 32000};
    AudioDecoder dec;
    QList<Pcm> pcm;
    connect(&dec, &AudioDecoder::pcm, this, [&](const Pcm &p) { pcm << p; });
    // Also supplies the timestamps: an MPEG-1 layer III frame holds 1152 samples, which last 24 ms
    // at 48 kHz.
    int frames = 0;
    // Steps from header to header by the computed length and stops when fewer than the four bytes
    // of a header remain.
    for (qsizetype at = 0; at + 4 <= data.size();) {
        const auto b = [&](int i) { return quint8(data[at + i]); };
        // The set bits are the frame sync, followed by MPEG-1 and layer III. The lowest bit is
        // masked out because it only tells whether a checksum is present.
        QVERIFY(b(0) == 0xff && (b(1) & 0xfe) == 0xfa);
        // The third byte holds the bit rate index, the rate index and the padding bit. At 64
        // kbit/s and 48 kHz this gives 144000 * 64 / 48000 = 192 bytes.
        const int length = 144000 * kbps[b(2) >> 4] / rates[(b(2) >> 2) & 3] + ((b(2) >> 1) & 1);
        QVERIFY(length > 4 && at + length <= data.size());
        // 0x2e: MP3, "44 kHz" (the most the header can say), 16-bit, mono.
        QVERIFY(dec.decode({rtmp::FlvTag::Audio, quint32(frames * 24), bytes({0x2e}) + data.mid(at, length)}));
        at += length;
        ++frames;
    }
    // Half a second holds about 21 frames of 24 ms, so this shows that the walk got well into the
    // file.
    QVERIFY(frames > 10);
    QVERIFY(!pcm.isEmpty());
    for (const Pcm &p : std::as_const(pcm))
        QCOMPARE(p.sampleRate, 48000);
}

QTEST_MAIN(tst_MediaCodecs)
#include "tst_MediaCodecs.moc"
