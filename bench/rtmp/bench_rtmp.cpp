// RTMP receive speed.
// - ReceivePath: bytes to FLV tags through the chunk decoder, on ten seconds
//   of a 2 Mbit/s stream (30 video frames and 43 audio tags a second, chunk
//   size 4096) recorded with the chunk encoder the test server sends with.
// - TcpReceive/raw and TcpReceive/rtmp: the same recorded stream (eight
//   times over, 20 MB) sent over loopback TCP by a thread as fast as it
//   goes, and read by this thread through the app's socket link: raw only
//   takes the bytes; rtmp also turns them into messages and FLV tags as a
//   connection does (the chunk decoder, over the bytes where they arrived).
//   Time is the reading thread's CPU (user and system).
// - CpuPerMegabyte: side by side against nginx in one run, the CPU time that
//   rtmpprobe (our client layer) and `ffmpeg -i rtmp://... -c copy -f null -`
//   spend receiving the same live 2 Mbit/s stream for eight seconds.
#include "ExternalTool.h"
#include "NginxRtmp.h"
#include "rtmp/ChunkDecoder.h"
#include "rtmp/ChunkEncoder.h"
#include "rtmp/Control.h"
#include "rtmp/FlvTag.h"
#include "rtmp/SocketLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

QByteArray recordedStream()
{
    rtmp::ChunkEncoder enc;
    QByteArray out;
    enc.encode(rtmp::Control::setChunkSize(4096), out);
    enc.setChunkSize(4096);
    const int seconds = 10;
    // 2 Mbit/s = 250000 bytes a second: audio 43 x 160, the rest video.
    const int audioBytes = 160;
    const int videoBytes = (250000 - 43 * audioBytes) / 30;
    for (int ms = 0; ms < seconds * 1000; ++ms) {
        if (ms % 33 == 0) {
            const bool key = (ms / 33) % 30 == 0;
            QByteArray body(key ? videoBytes * 3 : videoBytes * 28 / 30, char(ms));
            body[0] = key ? char(0x17) : char(0x27);
            enc.encode({7, rtmp::msg::Video, quint32(ms), 1, body}, out);
        }
        if (ms % 23 == 0) {
            QByteArray body(audioBytes, char(ms));
            body[0] = char(0xAF);
            enc.encode({6, rtmp::msg::Audio, quint32(ms), 1, body}, out);
        }
    }
    return out;
}

// What a connection does with the bytes of one read: messages out of them
// where they are, audio and video as FLV tags. False on a decoding error.
bool readTags(rtmp::ChunkDecoder &decoder, QByteArrayView in, quint64 &tags)
{
    while (!in.isEmpty()) {
        auto step = decoder.decode(in);
        if (step.result == rtmp::ChunkDecoder::Result::Error)
            return false;
        in = in.sliced(step.used);
        if (step.result != rtmp::ChunkDecoder::Result::Message)
            break;
        const rtmp::Message &m = step.message;
        if (m.type == rtmp::msg::Audio || m.type == rtmp::msg::Video) {
            const rtmp::FlvTag tag{rtmp::FlvTag::Type(m.type), m.timestamp, m.payload};
            benchmark::DoNotOptimize(tag);
            ++tags;
        }
    }
    return true;
}

void ReceivePath(benchmark::State &state)
{
    const QByteArray stream = recordedStream();
    constexpr qsizetype kRead = 64 * 1024; // what one socket read hands over
    quint64 tags = 0;
    for (auto _ : state) {
        rtmp::ChunkDecoder decoder;
        for (qsizetype at = 0; at < stream.size(); at += kRead) {
            // A read of its own, as the socket hands it over.
            const QByteArray read = stream.mid(at, kRead);
            if (!readTags(decoder, read, tags))
                return state.SkipWithError("the chunk stream did not decode");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["tags"] = benchmark::Counter(double(tags), benchmark::Counter::kAvgIterations);
}
BENCHMARK(ReceivePath)->Unit(benchmark::kMillisecond);

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Sends `bytes` `times` over to the one connection it accepts on loopback.
struct Sender {
    int listener = -1;
    quint16 port = 0;
    std::thread thread;
    Sender(const QByteArray &bytes, int times)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        thread = std::thread([this, bytes, times] {
            const int s = ::accept(listener, nullptr, nullptr);
            if (s < 0)
                return;
            for (int i = 0; i < times; ++i) {
                for (qsizetype at = 0; at < bytes.size();) {
                    const ssize_t n = ::send(s, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    at += n;
                }
            }
            ::close(s);
        });
    }
    ~Sender()
    {
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            ::close(listener);
    }
};

void TcpReceive(benchmark::State &state, bool rtmpToo)
{
    const QByteArray stream = recordedStream();
    constexpr int kTimes = 8;
    quint64 tags = 0, bytes = 0;
    for (auto _ : state) {
        Sender sender(stream, kTimes);
        if (!sender.port)
            return state.SkipWithError("no listening socket");
        rtmp::SocketLink link(false, {});
        rtmp::ChunkDecoder decoder;
        QEventLoop loop;
        bool failed = false;
        QObject::connect(&link, &rtmp::Link::received, &link, [&](const QByteArray &data) {
            bytes += quint64(data.size());
            if (rtmpToo && !readTags(decoder, data, tags)) {
                failed = true;
                loop.quit();
            }
        });
        QObject::connect(&link, &rtmp::Link::failed, &loop, &QEventLoop::quit);
        const double cpu0 = threadCpuSeconds();
        link.open(QStringLiteral("127.0.0.1"), sender.port);
        loop.exec();
        state.SetIterationTime(threadCpuSeconds() - cpu0);
        if (failed)
            return state.SkipWithError("the chunk stream did not decode");
    }
    state.SetBytesProcessed(int64_t(bytes));
    if (bytes != quint64(state.iterations()) * quint64(stream.size()) * kTimes)
        state.SkipWithError("bytes were lost");
    state.counters["tags"] = benchmark::Counter(double(tags), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(TcpReceive, raw, false)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_CAPTURE(TcpReceive, rtmp, true)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

double childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

struct LiveSource {
    QTemporaryDir dir;
    NginxRtmp nginx;
    std::unique_ptr<ToolGuard> publisher;
    QString error;

    bool start()
    {
        const QString file = dir.filePath("2mbit.flv");
        if (!ExternalTool::run("ffmpeg",
                               {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=640x360:rate=30:duration=10", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100:duration=10", "-c:v", "libx264", "-b:v",
                                "1900k", "-maxrate", "1900k", "-bufsize", "1900k", "-g", "30", "-c:a", "aac", "-b:a",
                                "96k", "-f", "flv", file},
                               120000, &error))
            return false;
        if (!nginx.start()) {
            error = nginx.errorLog();
            return false;
        }
        publisher = std::make_unique<ToolGuard>(ExternalTool::start(
            "ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", file, "-c", "copy",
                       "-f", "flv", nginx.url("bench")}));
        QTest::qWait(1500);
        return publisher->p->state() == QProcess::Running;
    }
};

LiveSource *g_source = nullptr;

void report(benchmark::State &state, double cpuMs, double bytes)
{
    const double mb = bytes / (1024.0 * 1024.0);
    state.counters["cpu_ms"] = cpuMs;
    state.counters["received_MB"] = mb;
    state.counters["cpu_ms_per_MB"] = mb > 0 ? cpuMs / mb : 0;
}

void CpuPerMegabyte_rtmpprobe(benchmark::State &state)
{
    if (!g_source)
        return state.SkipWithError("no live source (nginx/ffmpeg)");
    for (auto _ : state) {
        const double before = childCpuMs();
        QString out;
        const bool ok = ExternalTool::run(ExternalTool::probePath(),
                                          {QStringLiteral("rtmp://127.0.0.1:%1/live").arg(g_source->nginx.port()),
                                           "--play", "bench", "--duration", "8000"},
                                          30000, &out);
        const double cpu = childCpuMs() - before;
        static const QRegularExpression bytes("bytes=(\\d+)");
        const auto m = bytes.match(out);
        if (!ok || !m.hasMatch())
            return state.SkipWithError(qPrintable(out));
        report(state, cpu, m.captured(1).toDouble());
    }
}

void CpuPerMegabyte_ffmpeg(benchmark::State &state)
{
    if (!g_source)
        return state.SkipWithError("no live source (nginx/ffmpeg)");
    for (auto _ : state) {
        const double before = childCpuMs();
        QString out;
        const bool ok = ExternalTool::run("ffmpeg",
                                          {"-hide_banner", "-nostats", "-i", g_source->nginx.url("bench"), "-t", "8",
                                           "-c", "copy", "-f", "null", "-"},
                                          30000, &out);
        const double cpu = childCpuMs() - before;
        // "video:1843kB audio:95kB subtitle:0kB other streams:0kB ..."
        static const QRegularExpression sizes("video:(\\d+)kB audio:(\\d+)kB");
        const auto m = sizes.match(out);
        if (!ok || !m.hasMatch())
            return state.SkipWithError(qPrintable(out.right(500)));
        report(state, cpu, (m.captured(1).toDouble() + m.captured(2).toDouble()) * 1024.0);
    }
}
BENCHMARK(CpuPerMegabyte_rtmpprobe)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CpuPerMegabyte_ffmpeg)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The live source is only started when no filter is given or the filter
    // names its benchmarks.
    bool filtered = false;
    bool live = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        filtered = filtered || a.startsWith("--benchmark_filter");
        live = live || (a.startsWith("--benchmark_filter") && a.contains("Cpu"));
    }
    benchmark::Initialize(&argc, argv);
    LiveSource source;
    if (!filtered || live) {
        if (source.start())
            g_source = &source;
        else
            fprintf(stderr, "live source failed: %s\n", qPrintable(source.error));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
