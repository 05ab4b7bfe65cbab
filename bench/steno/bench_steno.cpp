// Decoding a 300-page backlog in history mode, as the stream host sends it
// when a screen connects to a running deposition.
#include "realtime/QuietListener.h"
#include "realtime/StenoDataProcessor.h"

#include <benchmark/benchmark.h>
#include <iterator>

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

// The words of the mixed backlogs: plain, accented (two bytes on the wire),
// names and numbers.
const char *const kWords[] = {"the", "witness", "Q.", "A.", "objection,", "form.", "Exhibit", "14,", "page",
                              "Ren\xc3\xa9", "Nu\xc3\xb1ez", "about", "10:30?", "I", "believe", "it", "was",
                              "morning", "MR.", "SMITH:", "record", "reflect", "that", "no.", "yes,", "sir."};

// A small fixed generator, so that every run decodes the same bytes.
struct Lcg {
    quint32 s = 12345;
    int next(int n)
    {
        s = s * 1664525u + 1013904223u;
        return int((s >> 8) % quint32(n));
    }
};

QByteArray words(Lcg &r, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i) {
            out += ' ';
        }
        out += kWords[r.next(int(std::size(kWords)))];
    }
    return out;
}

// A caseview day as reporters' hosts send it: lines of 0 to 30 words, a
// correction (backspaces) on one line in four, format blocks (codes 14 and
// 15 with their data) on one in six, the other line-end codes (250 to 255)
// on one in five, a page code every 28 lines, a time code on most lines.
QByteArray caseviewMixed()
{
    Lcg r;
    QByteArray out;
    for (int n = 0; n < kPages * kLinesPerPage; ++n) {
        if (n % kLinesPerPage == 0) {
            appendCode(out, 12);
            out += QByteArray::number(n / kLinesPerPage + 1).rightJustified(4, '0');
        }
        if (r.next(10) < 8) {
            appendCode(out, 249);
            out += "CA53";
        }
        if (r.next(6) == 0) {
            appendCode(out, r.next(2) ? 14 : 15);
            out += "0123456789ABC";
        }
        out += words(r, r.next(31));
        if (r.next(4) == 0) {
            out += " thw";
            appendCode(out, 8);
            appendCode(out, 8);
            out += "he";
        }
        appendCode(out, r.next(5) == 0 ? 250 + r.next(6) : 10);
    }
    return out;
}

// A Bridge day: the same mix of lines, each after its N and T commands; a
// deletion run on one line in four, F (format) and P commands as other line
// ends, and once, half way, a global replacement of a name.
QByteArray bridgeMixed()
{
    Lcg r;
    QByteArray out;
    for (int n = 0; n < kPages * kLinesPerPage; ++n) {
        const int line = n % kLinesPerPage + 1;
        if (line == 1) {
            const int page = n / kLinesPerPage + 1;
            out += QByteArray("\x02P") + char(page & 0xFF) + char(page >> 8) + '\x03';
        } else if (r.next(5) == 0) {
            out += QByteArray("\x02F") + char(r.next(4)) + '\x03';
        } else {
            out += QByteArray("\x02N") + char(line) + '\x03';
        }
        out += QByteArray("\x02T\x0a\x1e") + char(line) + "\x05\x03";
        out += words(r, r.next(31));
        if (r.next(4) == 0) {
            out += " thw\x02D\x03\x02D\x03he";
        }
        if (n == kPages * kLinesPerPage / 2) {
            out += "\x02G\x04Ren\xc3\xa9\x04RENE\x03";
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

void BM_CaseviewMixedBacklog(benchmark::State &state)
{
    decode(state, caseviewMixed(), false);
}
BENCHMARK(BM_CaseviewMixedBacklog)->Unit(benchmark::kMillisecond);

void BM_BridgeMixedBacklog(benchmark::State &state)
{
    decode(state, bridgeMixed(), true);
}
BENCHMARK(BM_BridgeMixedBacklog)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
