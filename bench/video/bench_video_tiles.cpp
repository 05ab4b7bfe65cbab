// 9 and 25 live 320x240 tiles at 15 a second, painted offscreen, beside
// ffmpeg. The test media server runs as its own process (tell_mediaserver)
// and one ffmpeg process per stream publishes the same camera-like clip
// (ffmpeg's testsrc2 with sensor noise, Sorenson, copied as it is) to it in
// real time, so neither side pays for the relay.
// - LiveTiles/N: this process plays the N streams on one connection, decodes
//   them into N video objects and paints N tiles laid out "Fit" in a
//   1280x730 container; its CPU per decoded picture (receiving, decoding, the
//   conversion for display, the painting), and its resident memory after the
//   4 s warm-up and at the end.
// - FfmpegPlay/N: N `ffmpeg -threads 1` processes play the same N streams
//   from the server and decode them to null for the same time (each decoded
//   picture once: no frames repeated to a constant rate); their CPU (read
//   from /proc) per decoded picture.
// TELL_BENCH_SECONDS runs each longer (600 for the ten-minute memory check).
#include "../ProcessUsage.h"
#include "base/HeapSettings.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/VideoSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <csignal>
#include <unistd.h>

namespace {

// Both sides are measured after this, once every stream plays.
constexpr int kWarmUpMs = 4000;

int seconds()
{
    return std::max(14, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS"));
}

QString clipPath()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString p = dir.filePath("clip.flv");
        QProcess ff;
        ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=320x240:rate=15:duration=20,noise=alls=12:allf=t", "-c:v", "flv", "-q:v", "8", "-g", "15", "-f", "flv", p});
        if (ff.waitForFinished(60000) && ff.exitCode() == 0)
            path = p;
    }
    return path;
}

// CPU seconds (user and system) of a running process, from /proc.
double processSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// A process started detached, its input and output on the null device, so
// this process's event loop watches nothing of it (that would count on this
// side); killed when this goes.
struct Detached {
    qint64 pid = 0;
    bool start(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        return p.startDetached(&pid) && pid > 0;
    }
    // Gone, or a zombie its new parent has not reaped yet.
    bool running() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray stat = f.readAll();
        return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
    }
    ~Detached()
    {
        if (pid <= 0)
            return;
        ::kill(pid_t(pid), SIGKILL);
        for (int i = 0; i < 100 && running(); ++i)
            QTest::qWait(10);
    }
};

// The server process and one publisher a stream.
struct Publishing {
    int tiles = 0;
    Detached server;
    std::vector<std::unique_ptr<Detached>> publishers;
    int port = 0;

    bool start(const QString &clip, int streams)
    {
        tiles = streams;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        port = probe.serverPort();
        probe.close();
        if (!server.start(QStringLiteral(TELL_BINARY_DIR "/testing/mediaserver/tell_mediaserver"),
                          {"-p", QString::number(port), "--app", "meet/42"}))
            return false;
        QTest::qWait(500);
        for (int i = 0; i < tiles; ++i) {
            publishers.push_back(std::make_unique<Detached>());
            if (!publishers.back()->start("ffmpeg", {"-hide_banner", "-loglevel", "quiet", "-re", "-stream_loop", "-1", "-i",
                                                     clip, "-c", "copy", "-f", "flv", url(QStringLiteral("t%1").arg(i))}))
                return false;
        }
        return true;
    }
    QString url(const QString &stream = {}) const
    {
        return QStringLiteral("rtmp://127.0.0.1:%1/meet/42%2").arg(port).arg(stream.isEmpty() ? QString() : QLatin1Char('/') + stream);
    }
};

// The last "frame=" of an ffmpeg progress file.
double progressFrames(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith("frame="))
            return it->mid(6).toDouble();
    }
    return 0;
}

void FfmpegPlay(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString clip = clipPath();
    Publishing pub;
    if (clip.isEmpty() || !pub.start(clip, count)) {
        state.SkipWithError("no clip or no server");
        return;
    }
    QTest::qWait(1500);
    QTemporaryDir progress;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Detached>> players;
        for (int i = 0; i < count; ++i) {
            players.push_back(std::make_unique<Detached>());
            players.back()->start("ffmpeg", {"-hide_banner", "-loglevel", "quiet", "-threads", "1", "-i",
                                             pub.url(QStringLiteral("t%1").arg(i)), "-fps_mode", "passthrough", "-f", "null", "-progress",
                                             progress.filePath(QStringLiteral("p%1").arg(i)), "-"});
        }
        const auto measure = [&](double *frames) {
            double cpu = 0;
            *frames = 0;
            for (int i = 0; i < count; ++i) {
                cpu += processSeconds(players[size_t(i)]->pid);
                *frames += progressFrames(progress.filePath(QStringLiteral("p%1").arg(i)));
            }
            return cpu;
        };
        QTest::qWait(kWarmUpMs);
        double frames0 = 0, frames1 = 0;
        const double cpu0 = measure(&frames0);
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(seconds() * 1000 - kWarmUpMs);
        const double cpu = measure(&frames1) - cpu0;
        // Progress is written about twice a second: the frames count to its last report.
        const double pictures = frames1 - frames0;
        state.SetIterationTime(cpu);
        state.counters["cpu_ms_per_picture"] = pictures > 0 ? cpu * 1000 / pictures : 0;
        state.counters["pictures_per_s"] = pictures / (double(wall.elapsed()) / 1000);
        // Per second of the same streams: ffmpeg's frame counts run ahead of
        // the streams' 15 a second (about 1.4 times), so this is the fairer figure.
        state.counters["core_share"] = cpu / (double(wall.elapsed()) / 1000);
    }
}

void LiveTiles(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString clip = clipPath();
    Publishing pub;
    if (clip.isEmpty() || !pub.start(clip, count)) {
        state.SkipWithError("no clip or no server");
        return;
    }
    QTest::qWait(1500);
    for (auto _ : state) {
        rtmp::Connection nc;
        nc.connect(pub.url());
        if (!QTest::qWaitFor([&] { return nc.isConnected(); }, 5000)) {
            state.SkipWithError("no connection");
            return;
        }
        TileContainer stage;
        stage.resize(1280, 730);
        stage.show();
        VideoLayoutManagerMobile engine(&stage, 0, 0, 5, 5);
        engine.setMode("Fit", false);
        std::vector<std::unique_ptr<rtmp::Stream>> streams;
        std::vector<std::unique_ptr<media::VideoObject>> videos;
        std::vector<UserVideoMobile *> tiles;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("t%1").arg(i);
            streams.push_back(std::make_unique<rtmp::Stream>(&nc));
            streams.back()->play(id);
            videos.push_back(std::make_unique<media::VideoObject>());
            videos.back()->attachStream(streams.back().get());
            auto *tile = new UserVideoMobile(&stage);
            tile->userID = id;
            tile->setUserName(id);
            tile->attachVideo(videos.back().get());
            tile->show();
            engine.addVideo(id, id, tile, false);
            tiles.push_back(tile);
        }
        engine.refresh();
        QTest::qWait(kWarmUpMs);
        const auto shown = [&] {
            quint64 n = 0;
            for (const auto &v : videos)
                n += v->framesShown();
            return n;
        };
        const auto painted = [&] {
            quint64 n = 0;
            for (UserVideoMobile *t : tiles)
                n += t->surface()->paintedFrames();
            return n;
        };
        const long rssAt2 = bench::residentKb();
        const quint64 shown0 = shown(), painted0 = painted();
        const double cpu0 = bench::cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(seconds() * 1000 - kWarmUpMs);
        const double cpu = bench::cpuSeconds() - cpu0;
        const double elapsed = double(wall.elapsed()) / 1000;
        const double pictures = double(shown() - shown0);
        state.SetIterationTime(cpu);
        state.counters["cpu_ms_per_picture"] = pictures > 0 ? cpu * 1000 / pictures : 0;
        state.counters["core_share"] = cpu / elapsed;
        state.counters["pictures_per_s"] = pictures / elapsed;
        state.counters["paints_per_s"] = double(painted() - painted0) / elapsed;
        state.counters["rss_kb_at_4s"] = double(rssAt2);
        state.counters["rss_kb_at_end"] = double(bench::residentKb());
        qDeleteAll(tiles);
    }
}

} // namespace

BENCHMARK(FfmpegPlay)->Arg(9)->Arg(25)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LiveTiles)->Arg(9)->Arg(25)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    base::applyHeapSettings(); // as the app does first thing
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
