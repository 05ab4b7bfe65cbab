#pragma once
// The outside processes of the live video benchmarks: the test media server
// as its own process and ffmpeg publishers and players, started detached so
// that this process's event loop watches nothing of them; their CPU read
// from /proc.
#include "../ProcessUsage.h"
#include "video/VideoSurface.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>
#include <unistd.h>
#include <vector>

namespace bench {

// CPU seconds (user and system) of a running process.
inline double processSeconds(qint64 pid)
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

// A 20 s 320x240 Sorenson clip at 15 a second, camera-like: ffmpeg's
// testsrc2 with sensor noise.
inline QString testClip()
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

// The server process at application `app` and `count` publishers of the
// clip, looped in real time, as streams "<prefix>0" ...
struct Publishing {
    Detached server;
    std::vector<std::unique_ptr<Detached>> publishers;
    int port = 0;
    QString app;

    bool start(const QString &clip, const QString &application, int count, const QString &prefix)
    {
        app = application;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        port = probe.serverPort();
        probe.close();
        if (!server.start(QStringLiteral(TELL_BINARY_DIR "/testing/mediaserver/tell_mediaserver"),
                          {"-p", QString::number(port), "--app", app.section(u'/', 0, 0)}))
            return false;
        QTest::qWait(500);
        for (int i = 0; i < count; ++i) {
            publishers.push_back(std::make_unique<Detached>());
            if (!publishers.back()->start("ffmpeg", {"-hide_banner", "-loglevel", "quiet", "-re", "-stream_loop", "-1", "-i", clip,
                                                     "-c", "copy", "-f", "flv", "-rtmp_app", app, "-rtmp_playpath",
                                                     prefix + QString::number(i), url()}))
                return false;
        }
        return true;
    }
    QString url() const { return QStringLiteral("rtmp://127.0.0.1:%1").arg(port); }
    QString appUrl() const { return url() + u'/' + app; }
};

// The last "frame=" of an ffmpeg progress file.
inline double progressFrames(const QString &path)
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

// `ffmpeg -threads 1` players decoding streams to null, each writing its
// progress; their CPU and decoded pictures so far.
struct FfmpegPlayers {
    QTemporaryDir progress;
    std::vector<std::unique_ptr<Detached>> players;
    void start(const QStringList &inputs)
    {
        for (int i = 0; i < inputs.size(); ++i) {
            players.push_back(std::make_unique<Detached>());
            players.back()->start("ffmpeg", {"-hide_banner", "-loglevel", "quiet", "-threads", "1", "-rtmp_live", "live", "-i",
                                             inputs.at(i), "-fps_mode", "passthrough", "-f", "null", "-progress",
                                             progress.filePath(QStringLiteral("p%1").arg(i)), "-"});
        }
    }
    // CPU seconds; the pictures into `frames` (progress comes about twice a
    // second: the count to its last report).
    double measure(double *frames) const
    {
        double cpu = 0;
        *frames = 0;
        for (size_t i = 0; i < players.size(); ++i) {
            cpu += processSeconds(players[i]->pid);
            *frames += progressFrames(progress.filePath(QStringLiteral("p%1").arg(i)));
        }
        return cpu;
    }
};

// Measures this process for `ms` once its tiles play: CPU per picture shown,
// share of a core, pictures and paints a second, resident memory at the
// start and at the end. `shown` counts pictures so far; `surfaces` gives the
// tiles' video surfaces, whose painted pictures (and of those, the ones
// written straight into the window's pixels) are counted.
template <class Shown, class Surfaces>
void measureTiles(benchmark::State &state, int ms, Shown shown, Surfaces surfaces)
{
    const auto painted = [&](bool straight) {
        quint64 n = 0;
        for (const VideoSurface *s : surfaces())
            n += straight ? s->paintedStraight() : s->paintedFrames();
        return n;
    };
    const long rssAtWarmUp = residentKb();
    const quint64 shown0 = shown(), painted0 = painted(false), straight0 = painted(true);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(ms);
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000;
    const double pictures = double(shown() - shown0);
    state.SetIterationTime(cpu);
    state.counters["cpu_ms_per_picture"] = pictures > 0 ? cpu * 1000 / pictures : 0;
    state.counters["core_share"] = cpu / elapsed;
    state.counters["pictures_per_s"] = pictures / elapsed;
    state.counters["paints_per_s"] = double(painted(false) - painted0) / elapsed;
    state.counters["straight_per_s"] = double(painted(true) - straight0) / elapsed;
    state.counters["rss_kb_at_warm_up"] = double(rssAtWarmUp);
    state.counters["rss_kb_at_end"] = double(residentKb());
}

} // namespace bench
