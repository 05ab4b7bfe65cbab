// The transcript on screen: appending a line at 1,000 and 100,000 rows, a
// full day's backlog from its last byte to every row shown and the view at
// its end (beside the decoder alone on the same bytes), and the latency from
// a byte leaving the stream host to the live row repainted.
#include "StenoHost.h"
#include "realtime/QuietListener.h"
#include "realtime/StenoDataProcessor.h"
#include "realtime/ui/TranscriptLocal.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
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

// A day's caseview backlog: page codes, time codes, questions and answers
// of mixed length with accented letters, and a correction (backspaces) on
// every fifth line.
QByteArray dayBacklog()
{
    static const char *const kText[] = {
        "Q.  And when did you first see Mr. Ren",
        "A.  I believe it was the morning of the ",
        "Q.  Objection, form.",
        "A.  No.",
        "MR. SMITH:  Let the record reflect that the witness is pointing to Exhibit 14, page ",
    };
    QByteArray out;
    int n = 0;
    for (int page = 1; page <= kPages; ++page) {
        appendCode(out, 12);
        out += QByteArray::number(page).rightJustified(4, '0');
        for (int line = 1; line <= kLinesPerPage; ++line, ++n) {
            appendCode(out, 249);
            out += "CA53";
            out += kText[n % 5];
            appendCode(out, 233);
            if (n % 5 == 4) {
                out += "thw";
                appendCode(out, 8);
                appendCode(out, 8);
                out += "he";
            }
            out += " at the office, about 10:30?";
            appendCode(out, 10);
        }
    }
    return out;
}

struct Shown {
    Steno steno;
    Shown()
    {
        steno.resize(1280, 800);
        steno.show();
        QApplication::processEvents();
    }
    void settle() { QApplication::processEvents(); }
};

LineObject line(int i)
{
    LineObject l;
    l.setRawdata(QStringLiteral("A.  I believe it was the morning of the %1th, at the office.").arg(i));
    l.setPage(1 + i / 28);
    l.setTimestamp(QStringLiteral("10:30:20"));
    return l;
}

void BM_AppendLine(benchmark::State &state)
{
    Shown s;
    QList<LineObject> history;
    for (int i = 0; i < state.range(0); ++i) {
        history << line(i);
    }
    s.steno.historyLineData(history);
    s.settle();
    int i = 0;
    for (auto _ : state) {
        s.steno.updateLineData(QStringLiteral("A.  I believe"));
        s.steno.lineAdd(line(i++));
        s.settle();
    }
    state.counters["rows"] = double(s.steno.rows()->length());
}
BENCHMARK(BM_AppendLine)->Arg(1000)->Arg(100000)->Iterations(400)->Unit(benchmark::kMicrosecond);

// The backlog in 4 KiB packets, then the short packet that ends it: timed
// from that packet to every row in the model and the view at its end.
void BM_DayBacklogShown(benchmark::State &state)
{
    const QByteArray backlog = dayBacklog();
    Shown s;
    StenoDataProcessor steno(s.steno);
    for (auto _ : state) {
        state.PauseTiming();
        s.steno.clearStenoText();
        steno.resetDoc();
        steno.setStenoRender(false);
        for (qsizetype at = 0; at < backlog.size(); at += 4096) {
            steno.processCaseview(QByteArrayView(backlog).sliced(at, qMin<qsizetype>(4096, backlog.size() - at)));
        }
        s.settle();
        state.ResumeTiming();
        steno.processCaseview(QByteArrayView("Q."));
        StenoText *list = s.steno.st_Main;
        while (list->verticalScrollBar()->value() != list->verticalScrollBar()->maximum() || list->verticalScrollBar()->maximum() == 0) {
            QApplication::processEvents();
        }
    }
    state.counters["rows"] = double(s.steno.rows()->length());
}
BENCHMARK(BM_DayBacklogShown)->Unit(benchmark::kMillisecond)->Iterations(10);

// The decoder alone on the same bytes (to its document).
void BM_DayBacklogDecoderOnly(benchmark::State &state)
{
    const QByteArray backlog = dayBacklog();
    QuietListener quiet;
    StenoDataProcessor steno(quiet);
    for (auto _ : state) {
        steno.resetDoc();
        for (qsizetype at = 0; at < backlog.size(); at += 4096) {
            steno.processCaseview(QByteArrayView(backlog).sliced(at, qMin<qsizetype>(4096, backlog.size() - at)));
        }
        steno.processCaseview(QByteArrayView("Q."));
        benchmark::DoNotOptimize(steno.docData().size());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * backlog.size());
}
BENCHMARK(BM_DayBacklogDecoderOnly)->Unit(benchmark::kMillisecond);

// A live byte from the stream host on loopback to the live row repainted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

void BM_LiveByteToRepaint(benchmark::State &state)
{
    testing::StenoHost host;
    host.setPassword("secret");
    host.setHeader("SESS01:0:7.1.18.0");
    host.setScript({testing::StenoHost::Chunk{testing::StenoHost::Chunk::Data, "x", 0}});
    if (!host.listen()) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    TranscriptLocal screen;
    screen.resize(1280, 800);
    screen.show();
    screen.skipTutorial();
    screen.connectSocket(QStringLiteral("127.0.0.1"), QStringLiteral("secret"), host.port());
    QElapsedTimer wait;
    wait.start();
    while (screen.state() != TranscriptLocal::State::Live && wait.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    screen.skipTutorial();
    if (screen.state() != TranscriptLocal::State::Live) {
        state.SkipWithError("the screen did not go live");
        return;
    }
    PaintWatch watch;
    screen.stenoCtrl->st_Main->viewport()->installEventFilter(&watch);
    QApplication::processEvents();
    char c = 'a';
    for (auto _ : state) {
        watch.painted = false;
        QElapsedTimer t;
        t.start();
        host.send(QByteArray(1, c));
        c = c == 'z' ? 'a' : char(c + 1);
        while (!watch.painted) {
            QApplication::processEvents();
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_LiveByteToRepaint)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
