// Media CPU per frame, side by side with ffmpeg on the same bytes in one run.
// - DecodeShow/<codec>: a stream's video tags (read from an FLV file that
//   ffmpeg made) decoded and shown in a video object (conversion to RGB32 and
//   into its QVideoSink included), CPU per frame; FfmpegDecode/<codec>: the
//   user CPU `ffmpeg -benchmark -i <same FLV> -f null -` reports, per frame.
// - EncodeCamera: 640x360 pattern pictures through the Sorenson encoder at
//   quality 80 and a key frame every 15 (the conversion from RGB32
//   included); FfmpegEncode: `ffmpeg -c:v flv` on the same raw pictures.
#include "FlvFile.h"
#include "media/PatternSource.h"
#include "media/VideoDecoder.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

struct Clip {
    QString path;
    QList<rtmp::FlvTag> video;
};

bool runFfmpeg(const QStringList &args, QString *errors = nullptr)
{
    QProcess p;
    p.start("ffmpeg", args);
    if (!p.waitForFinished(120000))
        return false;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0;
}

const Clip &clip(const QString &codec)
{
    static QHash<QString, Clip> clips;
    if (clips.contains(codec))
        return clips[codec];
    Clip c;
    c.path = dir().filePath(codec + ".flv");
    const bool h264 = codec == "h264";
    const QString size = h264 ? "1280x720" : "640x480";
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "testsrc=size=" + size + ":rate=30:duration=5"};
    args << (h264 ? QStringList{"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-bf", "0"}
                  : QStringList{"-c:v", "flv", "-g", "30", "-q:v", "5"});
    args << "-pix_fmt" << "yuv420p" << "-f" << "flv" << c.path;
    runFfmpeg(args);
    if (auto tags = FlvFile::read(c.path))
        for (const rtmp::FlvTag &t : *tags)
            if (t.type == rtmp::FlvTag::Video)
                c.video << t;
    return clips[codec] = c;
}

double ffmpegUserSeconds(const QStringList &args)
{
    QString errors;
    if (!runFfmpeg(QStringList{"-hide_banner", "-benchmark"} + args, &errors))
        return -1;
    static const QRegularExpression re("utime=([0-9.]+)s");
    const auto m = re.match(errors);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void DecodeShow(benchmark::State &state, const QString &codec)
{
    const Clip &c = clip(codec);
    if (c.video.isEmpty()) {
        state.SkipWithError("no clip");
        return;
    }
    qint64 frames = 0;
    for (auto _ : state) {
        media::VideoObject video;
        for (const rtmp::FlvTag &t : c.video)
            video.decode(t);
        frames += qint64(video.framesShown());
    }
    state.SetItemsProcessed(frames);
    state.counters["frames_per_run"] = double(frames) / double(state.iterations());
}

void DecodeOnly(benchmark::State &state, const QString &codec)
{
    const Clip &c = clip(codec);
    qint64 frames = 0;
    for (auto _ : state) {
        media::VideoDecoder dec;
        for (const rtmp::FlvTag &t : c.video)
            dec.decode(t);
        frames += qint64(dec.pictures());
    }
    state.SetItemsProcessed(frames);
}

void FfmpegDecode(benchmark::State &state, const QString &codec)
{
    const Clip &c = clip(codec);
    double total = 0;
    for (auto _ : state) {
        const double s = ffmpegUserSeconds({"-threads", "1", "-i", c.path, "-f", "null", "-"});
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["user_ms_per_frame"] = total * 1000 / double(state.iterations()) / double(c.video.size());
}

const QList<QImage> &cameraFrames()
{
    static QList<QImage> frames;
    if (frames.isEmpty())
        for (quint32 i = 0; i < 150; ++i)
            frames << media::PatternSource::render(i, QSize(640, 360));
    return frames;
}

void EncodeCamera(benchmark::State &state)
{
    const QList<QImage> &frames = cameraFrames();
    qint64 n = 0;
    for (auto _ : state) {
        media::VideoEncoder enc;
        enc.setQuality(0, 80);
        enc.setKeyFrameInterval(15);
        qint64 bytes = 0;
        QObject::connect(&enc, &rtmp::TagSource::tag, &enc, [&](const rtmp::FlvTag &t) { bytes += t.data.size(); });
        for (int i = 0; i < frames.size(); ++i)
            enc.encode(frames[i], i * 1000 / 15);
        n += frames.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(n);
}

void FfmpegEncode(benchmark::State &state)
{
    const QString raw = dir().filePath("camera.bgra");
    if (!QFile::exists(raw)) {
        QFile f(raw);
        f.open(QIODevice::WriteOnly);
        for (const QImage &img : cameraFrames())
            f.write(reinterpret_cast<const char *>(img.constBits()), img.sizeInBytes());
    }
    double total = 0;
    for (auto _ : state) {
        // Quality 80 is the encoder's quantiser 8.
        const double s = ffmpegUserSeconds({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "640x360", "-r", "15", "-i", raw,
                                            "-c:v", "flv", "-g", "15", "-q:v",
                                            QString::number(media::VideoEncoder::quantiserFor(80)), "-f", "null", "-"});
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["user_ms_per_frame"] = total * 1000 / double(state.iterations()) / 150.0;
}

} // namespace

BENCHMARK_CAPTURE(DecodeShow, sorenson_640x480, QString("flv"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(DecodeOnly, sorenson_640x480, QString("flv"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FfmpegDecode, sorenson_640x480, QString("flv"))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(DecodeShow, h264_1280x720, QString("h264"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(DecodeOnly, h264_1280x720, QString("h264"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FfmpegDecode, h264_1280x720, QString("h264"))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(EncodeCamera)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(FfmpegEncode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
