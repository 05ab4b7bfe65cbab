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
#include "LivePeers.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"
#include "video/TileContainer.h"
#include "video/UserVideoMobile.h"
#include "video/VideoLayoutManagerMobile.h"
#include "video/VideoSurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

namespace {

// Both sides are measured after this, once every stream plays.
constexpr int kWarmUpMs = 4000;

const QString kApp = QStringLiteral("meet/42");

int seconds()
{
    return std::max(14, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS"));
}

void FfmpegPlay(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString clip = bench::testClip();
    bench::Publishing pub;
    if (clip.isEmpty() || !pub.start(clip, kApp, count, QStringLiteral("t"))) {
        state.SkipWithError("no clip or no server");
        return;
    }
    QTest::qWait(1500);
    for (auto _ : state) {
        bench::FfmpegPlayers players;
        QStringList inputs;
        for (int i = 0; i < count; ++i)
            inputs << pub.appUrl() + QStringLiteral("/t%1").arg(i);
        players.start(inputs);
        QTest::qWait(kWarmUpMs);
        double frames0 = 0, frames1 = 0;
        const double cpu0 = players.measure(&frames0);
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(seconds() * 1000 - kWarmUpMs);
        const double cpu = players.measure(&frames1) - cpu0;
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
    const QString clip = bench::testClip();
    bench::Publishing pub;
    if (clip.isEmpty() || !pub.start(clip, kApp, count, QStringLiteral("t"))) {
        state.SkipWithError("no clip or no server");
        return;
    }
    QTest::qWait(1500);
    for (auto _ : state) {
        rtmp::Connection nc;
        nc.connect(pub.appUrl());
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
        const auto surfaces = [&] {
            QList<const VideoSurface *> out;
            for (UserVideoMobile *t : tiles)
                out << t->surface();
            return out;
        };
        bench::measureTiles(state, seconds() * 1000 - kWarmUpMs, shown, surfaces);
        qDeleteAll(tiles);
    }
}

} // namespace

BENCHMARK(FfmpegPlay)->Arg(9)->Arg(25)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LiveTiles)->Arg(9)->Arg(25)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
