// The on-demand player, over loopback, against ffmpeg on the same bytes.
// - VodPlayback: a 640x480 Sorenson FLV (5 s, 30 fps, ffmpeg's testsrc)
//   played in real time by the media player from the test media server (a
//   process of its own, rtmp over loopback): CPU per frame of this process,
//   the whole path (chunk stream, queue, clock, decode, RGB for the surface);
//   FfmpegNull: the user CPU of `ffmpeg -threads 1 -i <same FLV> -f null -`
//   per frame (demux and decode only).
// - SeekOneHour: a one-hour 160x120 FLV served over rtmp on the real clock;
//   from a seek to the middle to the first picture shown there (ms).
#include "../ProcessUsage.h"
#include "MediaServer.h"
#include "OnDemandStreams.h"
#include "ServerApplication.h"
#include "clock/Clock.h"
#include "media/Video.h"
#include "rtmp/ConnectionSettings.h"
#include "video/player/VODMediaPlayer.h"
#include "video/player/VODNetLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}

bool ffmpeg(const QStringList &args, QString *errors = nullptr)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-hide_banner", "-y"} + args);
    if (!p.waitForFinished(600000))
        return false;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode() == 0;
}

QString clip(const QString &name, const QString &source, const QStringList &codec)
{
    const QString path = dir().filePath(name + ".flv");
    if (!QFile::exists(path))
        ffmpeg(QStringList{"-loglevel", "error", "-f", "lavfi", "-i", source} + codec + QStringList{"-f", "flv", path});
    return path;
}

QString playbackClip()
{
    return clip("play", "testsrc=size=640x480:rate=30:duration=5", {"-c:v", "flv", "-g", "30", "-q:v", "5"});
}

QString hourClip()
{
    return clip("hour", "testsrc=size=160x120:rate=10:duration=3600", {"-c:v", "flv", "-g", "20", "-q:v", "20"});
}

struct Server {
    mediaserver::MediaServer server;
    std::unique_ptr<mediaserver::OnDemandStreams> vod;
    Server()
    {
        server.listen();
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 0, QStringLiteral("127.0.0.1"), server.rtmpPort());
        vod = std::make_unique<mediaserver::OnDemandStreams>(server.addApplication(QStringLiteral("vod")), dir().path());
    }
};

// The test media server as a process of its own (its CPU is not ours).
struct ServerProcess {
    QProcess p;
    quint16 port = 0;
    ServerProcess()
    {
        p.start(QStringLiteral(TELL_BINARY_DIR "/testing/mediaserver/tell_mediaserver"),
                {"-p", "0", "--vod", dir().path()});
        if (!p.waitForStarted(10000))
            return;
        QByteArray out;
        while (port == 0 && p.waitForReadyRead(10000)) {
            out += p.readAll();
            const auto m = QRegularExpression("rtmp (\\d+)").match(QString::fromUtf8(out));
            if (m.hasMatch())
                port = quint16(m.captured(1).toUInt());
        }
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 0, QStringLiteral("127.0.0.1"), port);
    }
    ~ServerProcess()
    {
        p.kill();
        p.waitForFinished(5000);
    }
};

void VodPlayback(benchmark::State &state)
{
    if (!QFile::exists(playbackClip()))
        return state.SkipWithError("no clip (ffmpeg)");
    ServerProcess server;
    if (!server.port)
        return state.SkipWithError("no media server");
    qint64 frames = 0;
    double cpu = 0;
    for (auto _ : state) {
        auto *loader = new VODNetLoader;
        VODMediaPlayer player(loader, false, nullptr, {});
        player.autoPlay = true;
        // Each picture converted once for the screen, as the surface does.
        if (state.range(0))
            QObject::connect(player.video(), &media::Video::frameShown, &player, [&] { player.video()->lastImage(); });
        const double before = bench::cpuSeconds();
        loader->load(QStringLiteral("rtmp://ms.example.net/vod/play.flv"), false);
        QTest::qWaitFor([&] { return player.state() == VODMediaPlayer::State::Ended; }, 20000);
        const double used = bench::cpuSeconds() - before;
        cpu += used;
        frames += qint64(player.framesPresented());
        state.SetIterationTime(used);
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["cpu_ms_per_frame"] = frames ? cpu * 1000 / double(frames) : 0;
}

void FfmpegNull(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        QString errors;
        ffmpeg({"-benchmark", "-threads", "1", "-i", playbackClip(), "-f", "null", "-"}, &errors);
        const auto m = QRegularExpression("utime=([0-9.]+)s").match(errors);
        const double s = m.hasMatch() ? m.captured(1).toDouble() : 0;
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["cpu_ms_per_frame"] = total * 1000 / double(state.iterations()) / 150.0;
}

void SeekOneHour(benchmark::State &state)
{
    if (!QFile::exists(hourClip()))
        return state.SkipWithError("no clip (ffmpeg)");
    Server s;
    auto *loader = new VODNetLoader;
    VODMediaPlayer player(loader, false, nullptr, {});
    player.autoPlay = true;
    loader->load(QStringLiteral("rtmp://ms.example.net/vod/hour.flv"), false);
    if (!QTest::qWaitFor([&] { return player.framesPresented() > 0; }, 60000))
        return state.SkipWithError("the hour does not play");
    double target = 1800;
    for (auto _ : state) {
        qint64 shownAt = -1;
        auto c = QObject::connect(player.video(), &media::Video::frameShown, &player, [&](QSize, qint64 ts) {
            if (shownAt < 0 && ts >= qint64(target * 1000) - 2000)
                shownAt = ts;
        });
        QElapsedTimer t;
        t.start();
        player.seek(target);
        QTest::qWaitFor([&] { return shownAt >= 0; }, 10000);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        QObject::disconnect(c);
        target += 60;
    }
}

} // namespace

BENCHMARK(VodPlayback)->ArgName("rgb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(FfmpegNull)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(SeekOneHour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
