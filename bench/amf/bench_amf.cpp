// AMF codec throughput: encode and decode of a 10,000-record answer and of a
// 1 MB byte array, in MB/s of wire bytes, beside a plain memcpy of as many
// bytes. Also writes the encoded samples to <build>/bench/amf/samples/ so that
// bytearray_decode.js can time another decoder on the same bytes.
// - Amf3/DecodeRecordsFreshProcess: the answer decoded in a fresh process as
//   the app runs (its heap settings, nothing decoded before): this program
//   started again with --fresh-decode, seven times; the first decode, and the
//   mean of the first five (each answer dropped before the next, as a screen
//   drops the last answer), medians over the seven starts.
// - BytearrayNode/records.amf3: bytearray-node decoding the same file in the
//   same run (bytearray_decode.js; node and the module from the amf_npm_install
//   test's folder, or NODE_PATH), its median of five after a first decode.
// - Amf3/FreshProcessBesideNode: the two above by turns, seven pairs, and the
//   ratios of each pair (bytearray-node's time over the fresh process's first
//   decode, mean of the first five and CPU): medians and lowest.
#include "BenchSamples.h"
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "base/HeapSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <sys/resource.h>
#include <time.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

const amf::Value &recordsValue()
{
    static const amf::Value v = benchamf::records();
    return v;
}

const amf::Value &megabyteValue()
{
    static const amf::Value v = benchamf::megabyte();
    return v;
}

template <QByteArray (*Encode)(const amf::Value &, const amf::ClassAliases *)>
void encodeBench(benchmark::State &state, const amf::Value &v)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray out = Encode(v, nullptr);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

template <base::Expected<amf::Value> (*Decode)(QByteArrayView, qsizetype *, const amf::ClassAliases *)>
void decodeBench(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        auto v = Decode(bytes, nullptr, nullptr);
        if (!v) {
            state.SkipWithError(qPrintable(v.error()));
            return;
        }
        benchmark::DoNotOptimize(&*v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void memcpyBench(benchmark::State &state, qsizetype size)
{
    std::vector<char> from(size, 'x'), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

QString samplesDir()
{
    return QStringLiteral(TELL_BINARY_DIR "/bench/amf/samples");
}

void writeSample(const QString &name, const QByteArray &bytes)
{
    const QString dir = samplesDir();
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The child of DecodeRecordsFreshProcess: prints the first decode's time and
// the mean of the first five.
int freshDecode(const char *path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = f.readAll();
    double first = 0, five = 0, firstCpu = 0;
    long faults = 0;
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (int i = 0; i < 5; ++i) {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const double cpu0 = cpuMs();
        QElapsedTimer t;
        t.start();
        auto v = amf::decodeAmf3(bytes);
        if (!v)
            return 3;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs() - cpu0;
        getrusage(RUSAGE_THREAD, &after);
        if (i == 0) {
            first = ms;
            firstCpu = cpu;
            faults = after.ru_minflt - before.ru_minflt;
        }
        five += ms / 5;
    }
    printf("first_ms=%.3f five_ms=%.3f first_cpu_ms=%.3f first_faults=%ld\n", first, five, firstCpu, faults);
    return 0;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

struct FreshRun {
    double first = 0, five = 0, cpu = 0, faults = 0;
};

// One start of this program with --fresh-decode; false (and why) if it failed.
bool freshRun(const QString &self, FreshRun *out, QString *why)
{
    QProcess p;
    p.start(self, {"--fresh-decode", samplesDir() + "/records.amf3"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *why = QStringLiteral("the fresh process failed");
        return false;
    }
    static const QRegularExpression re("first_ms=([0-9.]+) five_ms=([0-9.]+) first_cpu_ms=([0-9.]+) first_faults=([0-9]+)");
    const auto m = re.match(QString::fromLatin1(p.readAllStandardOutput()));
    if (!m.hasMatch()) {
        *why = QStringLiteral("the fresh process said nothing");
        return false;
    }
    *out = {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
    return true;
}

struct NodeRun {
    double wall = 0, cpu = 0;
};

// One run of bytearray_decode.js: its median of five decodes after a first.
bool nodeRun(NodeRun *out, QString *why)
{
    QString nodePath = qEnvironmentVariable("NODE_PATH");
    if (nodePath.isEmpty())
        nodePath = QStringLiteral(TELL_BINARY_DIR "/npm-amf/node_modules");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", nodePath);
    p.setProcessEnvironment(env);
    p.start("node", {QStringLiteral(TELL_SOURCE_DIR "/bench/amf/bytearray_decode.js"), samplesDir()});
    static const QRegularExpression re("records.amf3: .* median ([0-9.]+) ms, .* CPU median ([0-9.]+) ms");
    const bool ran = p.waitForFinished(120000) && p.exitCode() == 0;
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!ran || !m.hasMatch()) {
        *why = "node: " + QString::fromUtf8(p.readAllStandardError()).left(300);
        return false;
    }
    *out = {m.captured(1).toDouble(), m.captured(2).toDouble()};
    return true;
}

void DecodeRecordsFreshProcess(benchmark::State &state, const QString &self)
{
    for (auto _ : state) {
        QList<double> firsts, fives, cpus, faults;
        for (int run = 0; run < 7; ++run) {
            FreshRun r;
            QString why;
            if (!freshRun(self, &r, &why))
                return state.SkipWithError(qPrintable(why));
            firsts << r.first;
            fives << r.five;
            cpus << r.cpu;
            faults << r.faults;
        }
        state.SetIterationTime(median(firsts) / 1000);
        state.counters["first_ms"] = median(firsts);
        state.counters["first_five_mean_ms"] = median(fives);
        state.counters["first_cpu_ms"] = median(cpus);
        state.counters["first_page_faults"] = median(faults);
    }
}

void BytearrayNode(benchmark::State &state)
{
    for (auto _ : state) {
        NodeRun r;
        QString why;
        if (!nodeRun(&r, &why))
            return state.SkipWithError(qPrintable(why));
        state.SetIterationTime(r.wall / 1000);
        state.counters["median_ms"] = r.wall;
        state.counters["cpu_median_ms"] = r.cpu;
    }
}

// A fresh process and bytearray-node by turns, seven of each, so that each
// pair sees the same moment of the machine: the ratios of each pair
// (bytearray-node's time over the fresh process's), their median and the
// lowest.
void FreshProcessBesideNode(benchmark::State &state, const QString &self)
{
    for (auto _ : state) {
        QList<double> byFirst, byFive, byCpu, firsts;
        for (int pair = 0; pair < 7; ++pair) {
            FreshRun fresh;
            NodeRun node;
            QString why;
            if (!freshRun(self, &fresh, &why) || !nodeRun(&node, &why))
                return state.SkipWithError(qPrintable(why));
            firsts << fresh.first;
            byFirst << node.wall / fresh.first;
            byFive << node.wall / fresh.five;
            byCpu << node.cpu / fresh.cpu;
        }
        state.SetIterationTime(median(firsts) / 1000);
        state.counters["first_ratio_median"] = median(byFirst);
        state.counters["first_ratio_lowest"] = *std::min_element(byFirst.cbegin(), byFirst.cend());
        state.counters["five_ratio_median"] = median(byFive);
        state.counters["five_ratio_lowest"] = *std::min_element(byFive.cbegin(), byFive.cend());
        state.counters["cpu_ratio_median"] = median(byCpu);
        state.counters["cpu_ratio_lowest"] = *std::min_element(byCpu.cbegin(), byCpu.cend());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // As the app runs: its heap settings first (see HeapSettings.h).
    base::applyHeapSettings();
    if (argc == 3 && qstrcmp(argv[1], "--fresh-decode") == 0)
        return freshDecode(argv[2]);
    const QByteArray records3 = amf::encodeAmf3(recordsValue());
    const QByteArray records0 = amf::encodeAmf0(recordsValue());
    const QByteArray mb3 = amf::encodeAmf3(megabyteValue());
    writeSample(QStringLiteral("records.amf3"), records3);
    writeSample(QStringLiteral("records.amf0"), records0);
    writeSample(QStringLiteral("megabyte.amf3"), mb3);

    benchmark::RegisterBenchmark("Amf3/EncodeRecords", encodeBench<amf::encodeAmf3>, recordsValue());
    benchmark::RegisterBenchmark("Amf3/DecodeRecords", decodeBench<amf::decodeAmf3>, records3);
    benchmark::RegisterBenchmark("Amf3/MemcpyRecordsBytes", memcpyBench, records3.size());
    benchmark::RegisterBenchmark("Amf0/EncodeRecords", encodeBench<amf::encodeAmf0>, recordsValue());
    benchmark::RegisterBenchmark("Amf0/DecodeRecords", decodeBench<amf::decodeAmf0>, records0);
    benchmark::RegisterBenchmark("Amf0/MemcpyRecordsBytes", memcpyBench, records0.size());
    benchmark::RegisterBenchmark("Amf3/EncodeMegabyte", encodeBench<amf::encodeAmf3>, megabyteValue());
    benchmark::RegisterBenchmark("Amf3/DecodeMegabyte", decodeBench<amf::decodeAmf3>, mb3);
    benchmark::RegisterBenchmark("Amf3/MemcpyMegabyte", memcpyBench, mb3.size());
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    benchmark::RegisterBenchmark("Amf3/DecodeRecordsFreshProcess", DecodeRecordsFreshProcess, self)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BytearrayNode/records.amf3", BytearrayNode)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Amf3/FreshProcessBesideNode", FreshProcessBesideNode, self)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
