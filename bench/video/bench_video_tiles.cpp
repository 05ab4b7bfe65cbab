// 25 live 320x240 tiles at 15 a second, painted offscreen: the same clip
// (ffmpeg's test source, Sorenson) published 25 times on the in-process test
// media server, played on one connection, decoded into 25 video objects and
// painted by 25 tiles laid out "Fit" in a 1280x730 container. Reports this
// process's CPU per decoded picture (the server's relay, the 25 plays, the
// decoding, the conversion for display and the painting) beside what
// `ffmpeg -threads 1` spends per picture decoding the same clip 25 times to
// null, and the resident memory after 2 seconds and at the end.
// TELL_BENCH_SECONDS runs it longer (600 for the ten-minute memory check).
#include "../ProcessUsage.h"
#include "FlvFile.h"
#include "FlvFilePublisher.h"
#include "MediaServer.h"
#include "ServerApplication.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/VideoSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTiles = 25;

QString clipPath()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString p = dir.filePath("clip.flv");
        QProcess ff;
        ff.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=15:duration=20", "-c:v", "flv", "-q:v", "8", "-g", "15", "-f", "flv", p});
        if (ff.waitForFinished(60000) && ff.exitCode() == 0)
            path = p;
    }
    return path;
}

// CPU seconds (user and system) that ffmpeg reports for its run.
double ffmpegSeconds(const QStringList &args)
{
    QProcess ff;
    ff.start("ffmpeg", QStringList{"-hide_banner", "-benchmark"} + args);
    if (!ff.waitForFinished(300000) || ff.exitCode() != 0)
        return -1;
    const QString err = QString::fromUtf8(ff.readAllStandardError());
    static const QRegularExpression re("utime=([0-9.]+)s stime=([0-9.]+)s");
    const auto m = re.match(err);
    return m.hasMatch() ? m.captured(1).toDouble() + m.captured(2).toDouble() : -1;
}

void FfmpegDecode25(benchmark::State &state)
{
    const QString clip = clipPath();
    auto tags = FlvFile::read(clip);
    if (clip.isEmpty() || !tags) {
        state.SkipWithError("no clip");
        return;
    }
    qint64 pictures = 0;
    for (const rtmp::FlvTag &t : *tags)
        pictures += t.type == rtmp::FlvTag::Video;
    for (auto _ : state) {
        const double s = ffmpegSeconds({"-threads", "1", "-stream_loop", QString::number(kTiles - 1), "-i", clip, "-f", "null", "-"});
        if (s < 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(s);
        state.counters["cpu_ms_per_picture"] = s * 1000 / double(pictures * kTiles);
    }
}

void LiveTiles(benchmark::State &state)
{
    const int seconds = std::max(10, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS"));
    const QString clip = clipPath();
    auto tags = FlvFile::read(clip);
    if (clip.isEmpty() || !tags) {
        state.SkipWithError("no clip");
        return;
    }
    for (auto _ : state) {
        mediaserver::MediaServer server;
        server.listen();
        mediaserver::ServerApplication &app = server.addApplication("meet/42");
        std::vector<std::unique_ptr<mediaserver::FlvFilePublisher>> publishers;
        for (int i = 0; i < kTiles; ++i) {
            publishers.push_back(std::make_unique<mediaserver::FlvFilePublisher>(app, QStringLiteral("t%1").arg(i)));
            publishers.back()->setTags(*tags);
            publishers.back()->start();
        }
        // The test server records every message it relays; that record is
        // the server's and is emptied each second so it does not count here.
        QTimer clearRecord;
        QObject::connect(&clearRecord, &QTimer::timeout, &clearRecord, [&] { server.record().clear(); });
        clearRecord.start(1000);
        rtmp::Connection nc;
        nc.connect(QStringLiteral("rtmp://127.0.0.1:%1/meet/42").arg(server.rtmpPort()));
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
        for (int i = 0; i < kTiles; ++i) {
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
        QTest::qWait(2000);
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
        QTest::qWait((seconds - 2) * 1000);
        const double cpu = bench::cpuSeconds() - cpu0;
        const double elapsed = double(wall.elapsed()) / 1000;
        const double pictures = double(shown() - shown0);
        state.SetIterationTime(cpu);
        state.counters["cpu_ms_per_picture"] = pictures > 0 ? cpu * 1000 / pictures : 0;
        state.counters["core_share"] = cpu / elapsed;
        state.counters["pictures_per_s"] = pictures / elapsed;
        state.counters["paints_per_s"] = double(painted() - painted0) / elapsed;
        state.counters["rss_kb_at_2s"] = double(rssAt2);
        state.counters["rss_kb_at_end"] = double(bench::residentKb());
        qDeleteAll(tiles);
    }
}

} // namespace

BENCHMARK(FfmpegDecode25)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LiveTiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
