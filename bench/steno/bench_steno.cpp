// Decoding a 300-page backlog in history mode, as the stream host sends it
// when a screen connects to a running deposition.
#include "realtime/QuietListener.h"
#include "realtime/StenoDataProcessor.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 300;
constexpr int kLinesPerPage = 28;

void appendCode(QByteArray &out, int code)
{
    if (code < 128) {
        out.append(char(code));
    } else {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// Each page: a page code; each line: a time code and about 60 characters of
// text, some of them accented (two bytes on the wire).
QByteArray caseviewBacklog()
{
    QByteArray out;
    for (int page = 1; page <= kPages; ++page) {
        appendCode(out, 12);
        out += QByteArray::number(page).rightJustified(4, '0');
        for (int line = 1; line <= kLinesPerPage; ++line) {
            appendCode(out, 249);
            out += "CA53";
            out += line % 2 ? "Q.  And when did you first see Mr. Ren" : "A.  I believe it was the morning of the ";
            appendCode(out, 233);
            out += " at the office, about 10:30?";
            appendCode(out, 10);
        }
    }
    return out;
}

QByteArray bridgeBacklog()
{
    QByteArray out;
    for (int page = 1; page <= kPages; ++page) {
        out += QByteArray("\x02P") + char(page & 0xFF) + char(page >> 8) + '\x03';
        for (int line = 1; line <= kLinesPerPage; ++line) {
            out += QByteArray("\x02N") + char(line) + '\x03';
            out += QByteArray("\x02T\x0a\x1e") + char(line) + "\x05\x03";
            out += "Q.  And when did you first see Mr. Ren\xc3\xa9 at the office, about 10:30?";
        }
    }
    return out;
}

// The backlog in packets of 4 KiB, as a socket delivers it.
void decode(benchmark::State &state, const QByteArray &backlog, bool bridge)
{
    QuietListener quiet;
    StenoDataProcessor steno(quiet);
    constexpr qsizetype kPacket = 4096;
    for (auto _ : state) {
        steno.resetDoc();
        for (qsizetype at = 0; at < backlog.size(); at += kPacket) {
            const QByteArrayView packet = QByteArrayView(backlog).sliced(at, qMin(kPacket, backlog.size() - at));
            bridge ? steno.bridgeDataHandler(packet) : steno.processCaseview(packet);
        }
        benchmark::DoNotOptimize(steno.docData().size());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * backlog.size());
    state.counters["lines"] = double(steno.docData().size());
}

void BM_CaseviewBacklog300Pages(benchmark::State &state)
{
    decode(state, caseviewBacklog(), false);
}
BENCHMARK(BM_CaseviewBacklog300Pages)->Unit(benchmark::kMillisecond);

void BM_BridgeBacklog300Pages(benchmark::State &state)
{
    decode(state, bridgeBacklog(), true);
}
BENCHMARK(BM_BridgeBacklog300Pages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
