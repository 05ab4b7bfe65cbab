// AMF codec throughput: encode and decode of a 10,000-record answer and of a
// 1 MB byte array, in MB/s of wire bytes, beside a plain memcpy of as many
// bytes. Also writes the encoded samples to <build>/bench/amf/samples/ so that
// bytearray_decode.js can time another decoder on the same bytes.
#include "BenchSamples.h"
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "base/HeapSettings.h"

#include <QDir>
#include <QFile>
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

void writeSample(const QString &name, const QByteArray &bytes)
{
    const QString dir = QStringLiteral(TELL_BINARY_DIR "/bench/amf/samples");
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

} // namespace

int main(int argc, char **argv)
{
    // As the app runs: its heap settings first (see HeapSettings.h).
    base::applyHeapSettings();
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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
