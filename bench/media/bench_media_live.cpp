// Live media on loopback through the test media server, in real time.
// - Latency: 320x240 pattern pictures at 15 a second encoded and published
//   on one connection and played on another; each shown picture's burnt-in
//   number says when it entered the encoder. Reports the median and the 95th
//   percentile in milliseconds over 10 seconds.
// - AudioLatency: the same for sound (a tone burst's first Speex frame to the
//   first sounding PCM decoded on the second connection).
// Many streams shown at once, in tiles, with the server in a process of its
// own, are bench/video's bench_video_tiles (9 and 25 tiles).
#include "MediaServer.h"
#include "media/AudioDecoder.h"
#include "media/PatternSource.h"
#include "media/RecordingOutput.h"
#include "media/SpeexEncoder.h"
#include "media/ToneSource.h"
#include "media/VideoEncoder.h"
#include "media/VideoObject.h"
#include "rtmp/Connection.h"
#include "rtmp/Stream.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

QString url(const mediaserver::MediaServer &server)
{
    return QStringLiteral("rtmp://127.0.0.1:%1/meet/42").arg(server.rtmpPort());
}

// A publisher and a player connected to one test media server on loopback.
struct LoopbackPair {
    mediaserver::MediaServer server;
    rtmp::Connection pub, sub;

    bool connect()
    {
        server.listen();
        server.addApplication("meet/42");
        pub.connect(url(server));
        sub.connect(url(server));
        return QTest::qWaitFor([&] { return pub.isConnected() && sub.isConnected(); }, 5000);
    }
};

void Latency(benchmark::State &state)
{
    for (auto _ : state) {
        LoopbackPair pair;
        if (!pair.connect()) {
            state.SkipWithError("no connection");
            return;
        }
        rtmp::Connection &pub = pair.pub, &sub = pair.sub;
        media::VideoEncoder enc;
        enc.setQuality(0, 80);
        enc.setKeyFrameInterval(15);
        rtmp::Stream out(&pub), in(&sub);
        out.setBufferTime(0);
        out.publish("lat");
        out.attachVideo(&enc);
        QTest::qWait(300);
        in.setBufferTime(0);
        in.play("lat");
        media::VideoObject video;
        video.attachStream(&in);
        QElapsedTimer clock;
        clock.start();
        QHash<int, qint64> entered;
        QList<double> latencies;
        QObject::connect(&video, &media::VideoObject::frameShown, &video, [&] {
            const int n = media::PatternSource::readCounter(video.lastImage());
            if (entered.contains(n))
                latencies << double(clock.elapsed() - entered.value(n));
        });
        quint32 n = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            const QImage picture = media::PatternSource::render(n, QSize(320, 240));
            entered.insert(int(n), clock.elapsed());
            enc.encode(picture, qint64(n) * 1000 / 15);
            ++n;
        });
        tick.start(1000 / 15);
        QTest::qWait(10000);
        tick.stop();
        std::sort(latencies.begin(), latencies.end());
        if (latencies.isEmpty()) {
            state.SkipWithError("no picture arrived");
            return;
        }
        state.SetIterationTime(latencies[latencies.size() / 2] / 1000);
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["p95_ms"] = latencies[latencies.size() * 95 / 100];
        state.counters["pictures"] = double(latencies.size());
    }
}

// Audio likewise: 20 ms Speex frames of silence with a 100 ms tone every
// half second; the time from a tone's first frame entering the encoder to
// the first sounding PCM decoded on the second connection.
void AudioLatency(benchmark::State &state)
{
    for (auto _ : state) {
        LoopbackPair pair;
        if (!pair.connect()) {
            state.SkipWithError("no connection");
            return;
        }
        rtmp::Connection &pub = pair.pub, &sub = pair.sub;
        media::SpeexEncoder enc;
        rtmp::Stream out(&pub), in(&sub);
        out.setBufferTime(0);
        out.publish("alat");
        out.attachAudio(&enc);
        QTest::qWait(300);
        in.setBufferTime(0);
        in.play("alat");
        media::AudioDecoder dec;
        QObject::connect(&in, &rtmp::Stream::audioTag, &dec, [&](const rtmp::FlvTag &t) { dec.decode(t); });
        QElapsedTimer clock;
        clock.start();
        QList<qint64> bursts;
        QList<double> latencies;
        bool sounding = false;
        QObject::connect(&dec, &media::AudioDecoder::pcm, &dec, [&](const media::Pcm &p) {
            const bool loud = media::RecordingOutput::level(p.samples) > 0.05;
            if (loud && !sounding && latencies.size() < bursts.size())
                latencies << double(clock.elapsed() - bursts[latencies.size()]);
            sounding = loud;
        });
        media::ToneSource tone(660, 0.5);
        int frame = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
            // Catch up on what the wall clock says is due.
            while (frame * 20 <= clock.elapsed()) {
                media::Pcm p = tone.next(320);
                const bool loud = frame % 25 < 5;
                if (!loud)
                    p.samples.fill(0);
                else if (frame % 25 == 0)
                    bursts << clock.elapsed();
                enc.encode(p);
                ++frame;
            }
        });
        tick.start(5);
        QTest::qWait(10000);
        tick.stop();
        std::sort(latencies.begin(), latencies.end());
        if (latencies.isEmpty()) {
            state.SkipWithError("no sound arrived");
            return;
        }
        state.SetIterationTime(latencies[latencies.size() / 2] / 1000);
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["max_ms"] = latencies.last();
        state.counters["bursts"] = double(latencies.size());
    }
}

} // namespace

BENCHMARK(Latency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AudioLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
