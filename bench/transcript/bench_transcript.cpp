// The transcript on screen: appending a line at 1,000 and 100,000 rows (and
// one with a new word, the keyword panel closed and open), opening the
// keyword panel on a full day, a
// full day's backlog from the stream host's first byte to every row shown
// and the view at its end (beside the decoder alone on the same bytes), and
// the latency from
// a byte leaving the stream host to the live row repainted.
#include "StenoHost.h"
#include "realtime/QuietListener.h"
#include "realtime/StenoDataProcessor.h"
#include "realtime/ui/TranscriptLocal.h"
#include "transcript/KeywordRowIndex.h"
#include "transcript/overlays/KeywordSearchPanel.h"
#include "transcript/overlays/KeywordWordModel.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoToolRow.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>
#include "../WidgetBenchMain.h"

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

// Notes that a widget was painted.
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

struct Shown {
    Steno steno;
    Shown()
    {
        steno.resize(1280, 800);
        steno.show();
        QApplication::processEvents();
    }
    // The list's catch-up, which a line after a quiet spell gets on the
    // next turn, run at once, then the paint: each line pays for its own
    // move and paint (in the app, lines closer than the list's catch-up
    // interval share one).
    void settle()
    {
        steno.st_Main->catchUp();
        QApplication::processEvents();
    }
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

// The stream host on loopback (a version that takes no client information)
// and the local realtime screen shown at the app's size.
struct OnLoopback {
    testing::StenoHost host;
    TranscriptLocal screen;
    bool listening = false;
    OnLoopback()
    {
        host.setPassword("secret");
        host.setHeader("SESS01:0:7.1.18.0");
        listening = host.listen();
        screen.resize(1280, 800);
        screen.show();
        screen.skipTutorial();
    }
};

// A line with a word no line before it had (a name, a number, an exhibit).
LineObject newWordLine(int i)
{
    LineObject l = line(i);
    l.setRawdata(QStringLiteral("A.  Exhibit W%1 was shown to the witness.").arg(i));
    return l;
}

// The cost of a finished line at 100,000 rows when every line brings a new
// word, with the keyword panel closed (arg 0) and open (arg 1): the index,
// the word list and the repaint included.
void BM_AppendNewWordLine(benchmark::State &state)
{
    Shown s;
    auto *tools = new brevaxis::overlays::StenoSearchAndReport(&s.steno);
    QList<LineObject> history;
    for (int i = 0; i < 100000; ++i) {
        history << newWordLine(i);
    }
    s.steno.historyLineData(history);
    if (state.range(0)) {
        s.steno.connBtn_hb->keySearch_btn->setChecked(true);
        // The index is built over the next turns: let it finish.
        while (tools->search_vb()->isBuilding()) {
            QApplication::processEvents();
        }
    }
    // The finished word list is shown and painted on the turns after the
    // last step: the opening's, not a line's (BM_OpenKeywordPanelOnDay
    // times it). Then a few lines of words already listed: the first line
    // past the history grows the model's row list (a copy of its 100,000
    // rows, once a doubling, and with the panel open, the index having
    // taken the free heap, some 2,900 fresh pages). Both cases alike.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 100) {
        s.settle();
    }
    for (int k = 0; k < 10; ++k) {
        LineObject known = line(k);
        known.setRawdata(QStringLiteral("A.  Exhibit W1 was shown to the witness."));
        s.steno.lineAdd(known);
        s.settle();
    }
    int i = 100000;
    for (auto _ : state) {
        s.steno.updateLineData(QStringLiteral("A.  Exhibit"));
        s.steno.lineAdd(newWordLine(i++));
        s.settle();
    }
    state.counters["rows"] = double(s.steno.rows()->length());
}
BENCHMARK(BM_AppendNewWordLine)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

// A full day of 10,000 rows for the keyword panel: the day's mixed lines, a
// new exhibit word on every fifth.
QList<LineObject> keywordDay()
{
    static const char *const kText[] = {
        "Q.  And when did you first see Mr. Ren at the office, about 10:30?",
        "A.  I believe it was the morning of the 14th, at the office.",
        "Q.  Objection, form.",
        "A.  No.",
        "MR. SMITH:  Let the record reflect that the witness is pointing to Exhibit W",
    };
    QList<LineObject> day;
    for (int i = 0; i < 10000; ++i) {
        LineObject l = line(i);
        l.setRawdata(i % 5 == 4 ? QString::fromLatin1(kText[4]) + QString::number(i) : QString::fromLatin1(kText[i % 5]));
        day << l;
    }
    return day;
}

// The keyword index alone built on the same day, in one step: the rows'
// words and the sorted word list, no widget.
void BM_KeywordIndexOnDay(benchmark::State &state)
{
    const QList<LineObject> day = keywordDay();
    for (auto _ : state) {
        KeywordRowIndex rows;
        rows.start();
        rows.step(KeywordRowIndex::over(day), std::numeric_limits<int>::max());
        benchmark::DoNotOptimize(rows.index().wordCount());
    }
}
BENCHMARK(BM_KeywordIndexOnDay)->Unit(benchmark::kMillisecond);

// Opening the keyword panel on a full day (10,000 rows of the day's mixed
// lines, a new exhibit word on every fifth) that arrived as a history while
// the panel was closed, each opening on a fresh transcript. The time is the
// opening's turn of the event thread: from the toggle to the panel painted
// with its word list (the index's first step, the layout and the paint of
// the panel and the narrowed transcript; posted events only, so no later
// step runs in it). The rest of the index is built over the following turns:
// "complete_ms" is from the toggle to the whole word list shown (every step
// and repaint, mean of the openings), "longest_turn_ms" the longest of those
// turns in any opening, "turns" how many followed the opening (until the
// whole list is painted).
void BM_OpenKeywordPanelOnDay(benchmark::State &state)
{
    const QList<LineObject> day = keywordDay();
    double completeNs = 0;
    qint64 longestTurnNs = 0;
    int turns = 0;
    for (auto _ : state) {
        auto s = std::make_unique<Shown>();
        auto *tools = new brevaxis::overlays::StenoSearchAndReport(&s->steno);
        KeywordSearchPanel *panel = tools->search_vb();
        s->steno.historyLineData(day);
        s->settle();
        PaintWatch watch;
        panel->lst_Index->viewport()->installEventFilter(&watch);
        QElapsedTimer t;
        t.start();
        s->steno.connBtn_hb->keySearch_btn->setChecked(true);
        QCoreApplication::sendPostedEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!watch.painted || panel->wordModel()->rowCount() == 0) {
            state.SkipWithError("the panel was not painted with words in its opening");
            return;
        }
        // The steps, then the turns that show the whole list and paint it.
        KeywordWordModel *listed = panel->wordModel();
        const auto unpainted = [&watch] { watch.painted = false; };
        const QMetaObject::Connection changes[] = {
            QObject::connect(listed, &QAbstractItemModel::modelReset, unpainted),
            QObject::connect(listed, &QAbstractItemModel::rowsInserted, unpainted),
            QObject::connect(listed, &QAbstractItemModel::rowsRemoved, unpainted),
        };
        while (panel->isBuilding() || listed->rowCount() != panel->index().wordCount() || !watch.painted) {
            if (turns > 100000) {
                state.SkipWithError("the word list was never complete");
                return;
            }
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longestTurnNs = std::max(longestTurnNs, turn.nsecsElapsed());
            ++turns;
        }
        completeNs += double(t.nsecsElapsed());
        for (const auto &c : changes) {
            QObject::disconnect(c);
        }
        state.counters["words"] = double(panel->wordModel()->rowCount());
    }
    state.counters["complete_ms"] = completeNs / 1e6 / double(state.iterations());
    state.counters["longest_turn_ms"] = double(longestTurnNs) / 1e6;
    state.counters["turns"] = double(turns) / double(state.iterations());
}
BENCHMARK(BM_OpenKeywordPanelOnDay)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Waits (running the event loop) until `done` or 10 s have passed.
template <typename F>
bool waitFor(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A full day's backlog as the app gets it: the local realtime screen
// connected to the stream host on loopback, the host writing the whole
// backlog at once (TCP cuts it as it will) and no short packet after it.
// Timed from the host's first byte to every row in the list and the view at
// its end: reading, decoding, the hand-over and the view's layout included.
void BM_DayBacklogShown(benchmark::State &state)
{
    const QByteArray backlog = dayBacklog();
    OnLoopback loop;
    if (!loop.listening) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    testing::StenoHost &host = loop.host;
    TranscriptLocal &screen = loop.screen;
    const int rows = kPages * kLinesPerPage + 1;
    for (auto _ : state) {
        screen.connectSocket(QStringLiteral("127.0.0.1"), QStringLiteral("secret"), host.port());
        if (!waitFor([&] { return screen.state() == TranscriptLocal::State::History && host.scriptDone(); })) {
            state.SkipWithError("the screen did not read the header");
            return;
        }
        screen.skipTutorial();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        host.send(backlog);
        StenoText *list = screen.stenoCtrl->st_Main;
        QScrollBar *bar = list->verticalScrollBar();
        if (!waitFor([&] { return screen.stenoCtrl->rows()->length() == rows && bar->maximum() > 0 && bar->value() == bar->maximum(); })) {
            state.SkipWithError("the backlog was not shown");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(screen.stenoCtrl->rows()->length());
    state.counters["MB"] = double(backlog.size()) / 1e6;
}
BENCHMARK(BM_DayBacklogShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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

// A live byte from the stream host on loopback to the live row repainted,
// each byte after a quiet spell (bytes closer than the list's catch-up
// interval wait for its next catch-up).
void BM_LiveByteToRepaint(benchmark::State &state)
{
    OnLoopback loop;
    if (!loop.listening) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    testing::StenoHost &host = loop.host;
    TranscriptLocal &screen = loop.screen;
    host.setScript({testing::StenoHost::Chunk{testing::StenoHost::Chunk::Data, "x", 0}});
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
        state.PauseTiming();
        QElapsedTimer quiet;
        quiet.start();
        // (and a little more: the list's clock counts whole milliseconds)
        while (quiet.elapsed() < StenoText::kCatchUpMs + 3) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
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
    return bench::runWidgetBenchmarks(argc, argv);
}
