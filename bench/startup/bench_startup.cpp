// Start-up: the app against a bare Qt window (Qt's defaults, none of the
// app's settings), side by side. Each iteration starts the bare window and
// then the app, offscreen, each in a fresh empty home folder (a first start,
// as after installing), and reads the time to each one's first painted
// screen, its memory then and its peak memory from the line StartupReport
// prints. Time is wall time from just before the start. The two alternate so
// that both meet the same load; the counters are medians.
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct Start {
    double ms = -1;
    double rssKb = 0;
    double peakKb = 0;
    QString problem;
};

Start startOnce(const QString &program, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    const qint64 start = monotonicNs();
    env.insert(QStringLiteral("TELL_STARTUP_REPORT"), QString::number(start));
    p.setProcessEnvironment(env);
    p.start(program, {});
    Start s;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        s.problem = QStringLiteral("did not report a first screen within 30 s");
        return s;
    }
    const QString err = QString::fromUtf8(p.readAllStandardError());
    static const QRegularExpression line(QStringLiteral(R"(first-screen ms=([\d.]+) rss-kb=(\d+) peak-kb=(\d+))"));
    const QRegularExpressionMatch m = line.match(err);
    if (!m.hasMatch()) {
        s.problem = QStringLiteral("no report: ") + err.left(300);
        return s;
    }
    s.ms = m.captured(1).toDouble();
    s.rssKb = m.captured(2).toDouble();
    s.peakKb = m.captured(3).toDouble();
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Starts `program` in a home folder of its own, empty but for the runtime
// folder Qt asks for.
Start startFresh(const QString &program)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return startOnce(program, home.path());
}

void sideBySide(benchmark::State &state)
{
    const QString bare = QStringLiteral(BARE_WINDOW), app = QStringLiteral(TELLARION);
    std::vector<double> bareMs, appMs, bareMb, appMb, barePeak, appPeak;
    for (auto _ : state) {
        const Start b = startFresh(bare);
        const Start a = startFresh(app);
        if (b.ms < 0 || a.ms < 0) {
            state.SkipWithError(qPrintable(b.ms < 0 ? b.problem : a.problem));
            return;
        }
        state.SetIterationTime(a.ms / 1000.0);
        bareMs.push_back(b.ms);
        appMs.push_back(a.ms);
        bareMb.push_back(b.rssKb / 1024.0);
        appMb.push_back(a.rssKb / 1024.0);
        barePeak.push_back(b.peakKb / 1024.0);
        appPeak.push_back(a.peakKb / 1024.0);
    }
    state.counters["bare_ms"] = median(bareMs);
    state.counters["app_ms"] = median(appMs);
    state.counters["time_ratio"] = median(appMs) / median(bareMs);
    state.counters["bare_MB"] = median(bareMb);
    state.counters["app_MB"] = median(appMb);
    state.counters["memory_ratio"] = median(appMb) / median(bareMb);
    state.counters["bare_peak_MB"] = median(barePeak);
    state.counters["app_peak_MB"] = median(appPeak);
    state.counters["peak_ratio"] = median(appPeak) / median(barePeak);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Startup/AppBesideBareWindow", sideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
