// The standard meeting's webcams screen with 16 incoming 320x240 streams and
// the own pattern camera, beside ffmpeg decoding the same 16 streams. The
// test media server runs as its own process and 16 ffmpeg processes publish
// ffmpeg's test source (Sorenson, 15 a second, copied as it is) to it.
// - WebcamsScreen16: the application object with its window (offscreen),
//   the meeting endpoint connected to the server, given the first meeting
//   data and 16 participants by hand (each stream played by the endpoint),
//   and the real "Webcams" screen on the stack laying out 17 tiles in
//   "Fit"; its CPU per decoded incoming picture (receiving, decoding,
//   conversion, painting, the own camera's capture, encoding and preview)
//   and its resident memory after the warm-up and at the end.
// - FfmpegPlay16: 16 `ffmpeg -threads 1` players of the same streams
//   decoding to null for the same time; their CPU per decoded picture.
// TELL_BENCH_SECONDS runs each longer (600 for the ten-minute memory check).
#include "../ProcessUsage.h"
#include "LivePeers.h"
#include "media/CameraDevices.h"
#include "media/Video.h"
#include "media/VideoInput.h"
#include "rtmp/ConnectionSettings.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"
#include "video/UserVideoMobile.h"
#include "video/VideoSurface.h"
#include "video/screens/Webcams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

namespace {

constexpr int kStreams = 16;
constexpr int kWarmUpMs = 4000;
const QString kApp = QStringLiteral("meeting/42");

int seconds()
{
    return std::max(12, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS"));
}

QString streamName(int i)
{
    return QStringLiteral("p-%1").arg(i);
}

// The server and the 16 publishers, running a moment before a side plays them.
bool publish(benchmark::State &state, bench::Publishing &pub)
{
    const QString clip = bench::testClip();
    if (clip.isEmpty() || !pub.start(clip, kApp, kStreams, QStringLiteral("p-"))) {
        state.SkipWithError("no clip or no server");
        return false;
    }
    QTest::qWait(1500);
    return true;
}

void FfmpegPlay16(benchmark::State &state)
{
    bench::Publishing pub;
    if (!publish(state, pub))
        return;
    for (auto _ : state) {
        QStringList inputs;
        for (int i = 0; i < kStreams; ++i)
            inputs << pub.appUrl() + u'/' + streamName(i);
        bench::FfmpegPlayers players;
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
    }
}

// The endpoint joined to the plain server: connected, then given the first
// meeting data and the participants as the scripted meeting would send them.
FMSEndpoint *join(meetingApp_Tellarion_Android &app, const bench::Publishing &pub)
{
    rtmp::ConnectionSettings::defaults().remap.clear();
    rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("127.0.0.1"), pub.port);
    auto *ep = new FMSEndpoint(&app,
                               amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"},
                                                   {"Meet_MSDefaultPort", "1935"},
                                                   {"Meet_MSDomain", "ms.example.net"},
                                                   {"Meet_MSApplication", "meeting"}}),
                               &app);
    ep->meetingID = 42;
    ep->userName = QStringLiteral("Bench User");
    ep->canReceiveVideo = ep->canReceiveAudio = true;
    const media::CameraDevice card = media::CameraDevices::parse(QStringLiteral("pattern:Bench camera:front")).first();
    ep->userCamera = media::CameraDevices::make(card, ep);
    ep->hasVideo = ep->userCamera != nullptr;
    app.o_MediaServer = ep;
    ep->connect();
    if (!QTest::qWaitFor([ep] { return ep->state() == FMSEndpoint::State::Connected; }, 10000))
        return nullptr;
    const amf::Value profile = amf::Value::record({{"VProfile_ID", 1}, {"VProfile_Width", 320}, {"VProfile_Height", 240}, {"VProfile_Rate", 15}});
    ep->receiveInitMeetVars(amf::Value::list(), amf::Value::record({{"me", amf::Value::record({{"VideoProfile", profile}})}}),
                            amf::Value::record(), amf::Value::record({{"VideoLayout", "Fit"}}), QStringLiteral("me"),
                            amf::Value::list(), true, true, false, QStringLiteral(""));
    for (int i = 0; i < kStreams; ++i)
        ep->updateSingleUser(amf::Value::record({{"id", streamName(i)},
                                                 {"UserName", QStringLiteral("Participant %1").arg(i)},
                                                 {"hasVideoStream", true},
                                                 {"ConnOrder", i + 1},
                                                 {"stream1", streamName(i)}}));
    return ep;
}

void WebcamsScreen16(benchmark::State &state)
{
    bench::Publishing pub;
    if (!publish(state, pub))
        return;
    for (auto _ : state) {
        QTemporaryDir data;
        meetingApp_Tellarion_Android::Options o;
        o.dataRoot = data.path();
        o.showWindow = false;
        meetingApp_Tellarion_Android app(o);
        app.window()->resize(1280, 800);
        app.window()->show();
        FMSEndpoint *ep = join(app, pub);
        if (!ep) {
            state.SkipWithError("the endpoint did not connect");
            return;
        }
        ep->setVideoLayout(QStringLiteral("Fit"));
        auto *screen = qobject_cast<Webcams *>(app.navigator()->pushView(QStringLiteral("Webcams")));
        if (!screen || !QTest::qWaitFor([&] { return screen->tiles()->tileCount() == kStreams + 1; }, 10000)) {
            state.SkipWithError("the screen did not show all tiles");
            return;
        }
        QTest::qWait(kWarmUpMs);
        const auto shown = [&] {
            quint64 n = 0;
            for (int i = 0; i < kStreams; ++i)
                if (media::Video *v = ep->getIncomingVideo(streamName(i)))
                    n += v->framesShown();
            return n;
        };
        const auto surfaces = [&] {
            QList<const VideoSurface *> out;
            for (UserVideoMobile *t : screen->tiles()->tiles())
                out << t->surface();
            return out;
        };
        bench::measureTiles(state, seconds() * 1000 - kWarmUpMs, shown, surfaces);
        app.navigator()->popAll();
        app.o_MediaServer = nullptr;
        ep->disconnect();
        delete ep;
    }
}

} // namespace

BENCHMARK(FfmpegPlay16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WebcamsScreen16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
