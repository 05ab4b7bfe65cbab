// Media CPU per picture, side by side with ffmpeg on the same bytes in one run.
// Camera-like input throughout: ffmpeg's testsrc2 with sensor noise.
// - DecodeShow/<case>: 30 s of a stream's video tags (an FLV file that ffmpeg
//   made) decoded into a video object and painted by a tile's video surface
//   (shown offscreen, each picture painted: the conversion to RGB32 at the
//   painted size and the drawing included). FfmpegDecodeShow/<case>:
//   `ffmpeg -threads 1` decoding the same file and converting every picture
//   to BGRA at the same size, in turn with our DecodeShow's work (five
//   rounds; the median of the rounds' ratios). DecodeOnly: our decoder alone.
// - EncodeCamera/<size>: camera-like pictures through the Sorenson encoder at
//   quality 80, a key frame every 15 (the conversion from RGB32 included);
//   FfmpegEncode/<size>: `ffmpeg -c:v flv -q:v <the same quantiser> -g 15`
//   on the same raw pictures. Both count the bytes written.
// ffmpeg's figures are its user + system CPU with its start-up taken out (a
// run over the input played four times less a run over it once, over three).
#include "../ProcessUsage.h"
#include "FlvFile.h"
#include "media/VideoDecoder.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"
#include "video/VideoSurface.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

namespace {

QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

constexpr int kClipSeconds = 30;
constexpr int kRate = 15;
const QString kCameraLike = QStringLiteral("noise=alls=12:allf=t");

bool runFfmpeg(const QStringList &args, QString *errors = nullptr)
{
    QProcess p;
    p.start("ffmpeg", args);
    if (!p.waitForFinished(300000))
        return false;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0;
}

// ffmpeg's user + system seconds for `args` with its input options `input`
// (before -i), its start-up taken out: the input four times less once, over
// three. `between` runs between the two runs.
double ffmpegSeconds(const QStringList &input, const QStringList &args, const std::function<void()> &between = {})
{
    const auto run = [&](int loops) {
        QString errors;
        QStringList a{"-hide_banner", "-nostats", "-benchmark", "-stream_loop", QString::number(loops - 1)};
        if (!runFfmpeg(a + input + args, &errors))
            return -1.0;
        static const QRegularExpression re("utime=([0-9.]+)s stime=([0-9.]+)s");
        const auto m = re.match(errors);
        return m.hasMatch() ? m.captured(1).toDouble() + m.captured(2).toDouble() : -1.0;
    };
    const double once = run(1);
    if (between)
        between();
    const double four = run(4);
    return once < 0 || four < 0 ? -1 : (four - once) / 3;
}

struct Clip {
    QString path;
    QList<rtmp::FlvTag> video;
};

const Clip &clip(const QString &codec, QSize size)
{
    static QHash<QString, Clip> clips;
    const QString key = QStringLiteral("%1-%2x%3").arg(codec).arg(size.width()).arg(size.height());
    if (clips.contains(key))
        return clips[key];
    Clip c;
    c.path = dir().filePath(key + ".flv");
    const bool h264 = codec == "h264";
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4,%5")
                         .arg(size.width()).arg(size.height()).arg(kRate).arg(kClipSeconds).arg(kCameraLike)};
    // H.264 at a stream's rate: the noise would otherwise make every picture huge.
    args << (h264 ? QStringList{"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-bf", "0", "-b:v", "2M", "-maxrate",
                                "2M", "-bufsize", "2M"}
                  : QStringList{"-c:v", "flv", "-g", "15", "-q:v", "8"});
    args << "-pix_fmt" << "yuv420p" << "-f" << "flv" << c.path;
    runFfmpeg(args);
    if (auto tags = FlvFile::read(c.path))
        for (const rtmp::FlvTag &t : *tags)
            if (t.type == rtmp::FlvTag::Video)
                c.video << t;
    return clips[key] = c;
}

// A tile's surface shown offscreen at the painted size.
struct ShownSurface {
    VideoSurface surface;
    explicit ShownSurface(QSize painted)
    {
        surface.resize(painted);
        surface.show();
        for (int i = 0; i < 10 && !surface.isVisible(); ++i)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The clip decoded into a fresh video object, each picture painted as it
    // comes; the pictures painted.
    qint64 play(const Clip &c)
    {
        media::VideoObject video;
        surface.setVideo(&video);
        const quint64 before = surface.paintedFrames();
        for (const rtmp::FlvTag &t : c.video) {
            video.decode(t);
            surface.repaint();
        }
        const qint64 painted = qint64(surface.paintedFrames() - before);
        surface.setVideo(nullptr);
        QCoreApplication::processEvents();
        return painted;
    }
};

void DecodeShow(benchmark::State &state, const QString &codec, QSize size, QSize painted)
{
    const Clip &c = clip(codec, size);
    if (c.video.isEmpty())
        return state.SkipWithError("no clip");
    ShownSurface shown(painted);
    qint64 pictures = 0;
    const quint64 straightBefore = shown.surface.paintedStraight();
    for (auto _ : state)
        pictures += shown.play(c);
    if (pictures < qint64(state.iterations()) * (c.video.size() - 1))
        return state.SkipWithError("pictures were not painted");
    state.SetItemsProcessed(pictures);
    state.counters["pictures_per_run"] = double(pictures) / double(state.iterations());
    // How many went straight into the window's pixels (the rest were drawn
    // from a picture of the painted size).
    state.counters["straight_per_run"] = double(shown.surface.paintedStraight() - straightBefore) / double(state.iterations());
}

QStringList ffmpegDecodeShowArgs(QSize painted)
{
    return {"-an", "-vf", QStringLiteral("scale=%1:%2:flags=fast_bilinear,format=bgra").arg(painted.width()).arg(painted.height()),
            "-fps_mode", "passthrough", "-f", "null", "-"};
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Ours and ffmpeg's in turn, five rounds of the same work on the same clip:
// each round ffmpeg over the clip once, our three passes over it, ffmpeg over
// it four times (its three passes: four less once), so that the machine's
// load, which swings from second to second here, weighs on both alike. The
// ratio is the median of the rounds' ratios (not each side's best round:
// ffmpeg's figure is a difference of two runs, whose least value is biased
// low).
void FfmpegDecodeShow(benchmark::State &state, const QString &codec, QSize size, QSize painted)
{
    const Clip &c = clip(codec, size);
    if (c.video.isEmpty())
        return state.SkipWithError("no clip");
    ShownSurface shown(painted);
    shown.play(c); // warm: the decoder's and the surface's first use
    QList<double> ours, theirs, ratios;
    for (auto _ : state) {
        double mine = 0;
        qint64 pictures = 0;
        const double ffmpeg = ffmpegSeconds({"-threads", "1", "-filter_threads", "1", "-i", c.path},
                                            ffmpegDecodeShowArgs(painted), [&] {
                                                const double cpu0 = bench::cpuSeconds();
                                                for (int i = 0; i < 3; ++i)
                                                    pictures += shown.play(c);
                                                mine = (bench::cpuSeconds() - cpu0) / 3;
                                            });
        if (ffmpeg <= 0 || pictures < 3 * (c.video.size() - 1))
            return state.SkipWithError("ffmpeg failed or pictures were not painted");
        state.SetIterationTime(ffmpeg);
        ours << mine * 1000;
        theirs << ffmpeg * 1000;
        ratios << mine / ffmpeg;
    }
    state.counters["cpu_ms_per_picture"] = median(theirs) / double(c.video.size());
    state.counters["ours_ms"] = median(ours);
    state.counters["ffmpeg_ms"] = median(theirs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_worst"] = *std::max_element(ratios.begin(), ratios.end());
}

void DecodeOnly(benchmark::State &state, const QString &codec, QSize size)
{
    const Clip &c = clip(codec, size);
    qint64 frames = 0;
    for (auto _ : state) {
        media::VideoDecoder dec;
        for (const rtmp::FlvTag &t : c.video)
            dec.decode(t);
        frames += qint64(dec.pictures());
    }
    state.SetItemsProcessed(frames);
}

constexpr int kCameraFrames = 45;
constexpr int kQuality = 80;

// Camera-like pictures as raw BGRA in a file (what ffmpeg reads) and as images.
struct Camera {
    QString raw;
    QList<QImage> frames;
};

const Camera &camera(QSize size)
{
    static QHash<int, Camera> cams;
    const int key = size.width() * 10000 + size.height();
    if (cams.contains(key))
        return cams[key];
    Camera cam;
    cam.raw = dir().filePath(QStringLiteral("camera-%1.bgra").arg(key));
    runFfmpeg({"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
               QStringLiteral("testsrc2=size=%1x%2:rate=%3,%4").arg(size.width()).arg(size.height()).arg(kRate).arg(kCameraLike),
               "-frames:v", QString::number(kCameraFrames), "-pix_fmt", "bgra", "-f", "rawvideo", cam.raw});
    QFile f(cam.raw);
    if (f.open(QIODevice::ReadOnly)) {
        const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
        for (int i = 0; i < kCameraFrames; ++i) {
            const QByteArray pixels = f.read(bytes);
            if (pixels.size() != bytes)
                break;
            cam.frames << QImage(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(),
                                 QImage::Format_RGB32).copy();
        }
    }
    return cams[key] = cam;
}

void EncodeCamera(benchmark::State &state, QSize size)
{
    const Camera &cam = camera(size);
    if (cam.frames.size() != kCameraFrames)
        return state.SkipWithError("no camera pictures");
    qint64 n = 0, bytes = 0;
    for (auto _ : state) {
        media::VideoEncoder enc;
        enc.setQuality(0, kQuality);
        enc.setKeyFrameInterval(15);
        QObject::connect(&enc, &rtmp::TagSource::tag, &enc, [&](const rtmp::FlvTag &t) { bytes += t.data.size() - 1; });
        for (int i = 0; i < cam.frames.size(); ++i)
            enc.encode(cam.frames[i], i * 1000 / kRate);
        n += cam.frames.size();
    }
    state.SetItemsProcessed(n);
    state.counters["quantiser"] = media::VideoEncoder::quantiserFor(kQuality);
    state.counters["bytes_per_run"] = double(bytes) / double(state.iterations());
    state.counters["kbit_per_s"] = double(bytes) / double(state.iterations()) * 8 / 1000 / (double(kCameraFrames) / kRate);
}

void FfmpegEncode(benchmark::State &state, QSize size)
{
    const Camera &cam = camera(size);
    if (cam.frames.size() != kCameraFrames)
        return state.SkipWithError("no camera pictures");
    const QString out = dir().filePath("ffmpeg.h263");
    const QStringList input{"-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "-r", QString::number(kRate),
                            "-i", cam.raw};
    const QStringList args{"-c:v", "flv", "-q:v", QString::number(media::VideoEncoder::quantiserFor(kQuality)),
                           "-g", "15", "-bf", "0", "-sc_threshold", "1000000000", "-f", "rawvideo", "-y", out};
    double total = 0;
    for (auto _ : state) {
        const double s = ffmpegSeconds(input, args);
        if (s < 0)
            return state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(s);
        total += s;
    }
    // The last run played the input four times.
    state.counters["bytes_per_run"] = double(QFileInfo(out).size()) / 4;
    state.counters["kbit_per_s"] = double(QFileInfo(out).size()) / 4 * 8 / 1000 / (double(kCameraFrames) / kRate);
    state.counters["cpu_ms_per_picture"] = total * 1000 / double(state.iterations()) / kCameraFrames;
}

} // namespace

#define DECODE_SHOW(name, codec, w, h, pw, ph)                                                                        \
    BENCHMARK_CAPTURE(DecodeShow, name, QString(codec), QSize(w, h), QSize(pw, ph))                                   \
        ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();                                                     \
    BENCHMARK_CAPTURE(FfmpegDecodeShow, name, QString(codec), QSize(w, h), QSize(pw, ph))                             \
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);                                              \
    BENCHMARK_CAPTURE(DecodeOnly, name, QString(codec), QSize(w, h))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

DECODE_SHOW(sorenson_320x240_painted_480x360, "flv", 320, 240, 480, 360)
DECODE_SHOW(sorenson_640x480_painted_480x360, "flv", 640, 480, 480, 360)
DECODE_SHOW(sorenson_320x240_painted_256x192, "flv", 320, 240, 256, 192)
DECODE_SHOW(sorenson_320x240_painted_320x240, "flv", 320, 240, 320, 240)
DECODE_SHOW(h264_1280x720_painted_640x360, "h264", 1280, 720, 640, 360)

BENCHMARK_CAPTURE(EncodeCamera, 640x480, QSize(640, 480))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FfmpegEncode, 640x480, QSize(640, 480))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(EncodeCamera, 320x240, QSize(320, 240))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(FfmpegEncode, 320x240, QSize(320, 240))->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
