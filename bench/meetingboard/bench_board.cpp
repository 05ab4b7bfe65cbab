// A page of 5,000 board shapes synced slot by slot until every one is drawn
// (goal: 300 ms), and a repaint after one shape's property changes on that
// page: the sync of the slot and the painting of the area it dirtied, as a
// view would repaint it (goal: 4 ms). The page mixes the box tools, lines,
// strokes, stamps and text boxes.
#include "BoardFixture.h"

#include "meetingboard/DisplayNode.h"
#include "meetingboard/ShapeRef.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

using namespace meetingboard;

namespace {

constexpr int kShapes = 5000;
using Slots = QList<std::pair<QString, Value>>;

// A shape's own entry, id to type number, comes before its numbered entries, id.0 upward. Nothing
// is random, so all runs sync the same page.
Slots page()
{
    Slots out;
    // Ten entries a shape is the most a branch below appends (text: its type plus slots 0 to 8),
    // so the list doesn't reallocate while it fills.
    out.reserve(kShapes * 10);
    for (int i = 0; i < kShapes; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        // The steps 37 and 53 scatter the shapes. The pair x, y repeats after 26,600 shapes, so no
        // two of the 5,000 share a position; shape 100 gets 1800, 1100.
        const double x = (i * 37) % 1900, y = (i * 53) % 1400;
        const int kind = i % 10;
        auto slot = [&](int k, Value v) { out.append({id + QLatin1Char('.') + QString::number(k), std::move(v)}); };
        if (kind == 6) { // freehand
            out.append({id, 6});
            Value points = Value::list();
            for (int p = 0; p < 20; ++p)
                points.append(Value::record({{QStringLiteral("x"), p * 3}, {QStringLiteral("y"), (p * 7) % 40}}));
            slot(0, x), slot(1, y), slot(2, i), slot(3, 2), slot(4, 0x3366CC), slot(5, points);
            continue;
        }
        if (kind == 7) { // text
            out.append({id, 7});
            slot(0, x), slot(1, y), slot(2, i), slot(3, 120), slot(4, 30), slot(5, 0), slot(6, QStringLiteral("note %1").arg(i));
            slot(7, QStringLiteral("DejaVu Sans")), slot(8, 4);
            continue;
        }
        if (kind == 8) { // stamp
            out.append({id, 8});
            slot(0, x), slot(1, y), slot(2, i), slot(3, 40), slot(4, 40), slot(5, 0xCC0000), slot(6, i % 16);
            continue;
        }
        // Kinds 0 to 5 and 9 get here. Kind 5 gives 0 + 2 = 2, kind 1 gives 3, and kinds 4 and 9
        // give 6, which is written as type 9 since freehand already uses 6.
        const int tool = kind == 0 ? 1 : (kind % 5) + 2; // line, rectangle .. wedge
        out.append({id, tool == 6 ? 9 : tool});
        slot(0, x), slot(1, y), slot(2, i), slot(3, 60), slot(4, 40), slot(5, 2), slot(6, 0x202020);
        slot(7, tool == 1 ? Value(2) : Value(0xEEEEEE));
        if (tool >= 4)
            slot(8, tool == 4 ? 0 : (tool == 5 ? 6 : 120)); // triangle type, polygon corners, wedge angle
    }
    return out;
}

void BM_SyncPageToDrawn(benchmark::State &state)
{
    const Slots slotValues = page();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that construction and, at the reset() below, destruction both fall
        // while the timer is paused.
        auto board = std::make_unique<BoardFixture>();
        state.ResumeTiming();
        board->syncAll(slotValues);
        benchmark::DoNotOptimize(board->shapes().getShapes().size());
        state.PauseTiming();
        int drawn = 0;
        for (const ShapePtr &s : board->shapes().getShapes())
            drawn += s->isDrawn ? 1 : 0;
        // SkipWithError doesn't leave a range-for loop by itself, hence the break.
        if (drawn != kShapes) {
            state.SkipWithError("not every shape was drawn");
            break;
        }
        board.reset();
        state.ResumeTiming();
    }
    state.counters["slots"] = double(slotValues.size());
}
BENCHMARK(BM_SyncPageToDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepaintAfterOneChange(benchmark::State &state)
{
    BoardFixture board;
    board.syncAll(page());
    QImage view(1280, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    int n = 0;
    for (auto _ : state) {
        // n = 0 takes s3, n = 1 takes s13, and n = 500 comes back to s3, so 500 shapes take turns.
        const QString id = QStringLiteral("s%1").arg((n * 10 + 3) % kShapes); // a rectangle
        // n moves on here, after the id was made from it. On its second turn s3 gets 500 where it
        // had 0, so the sync has a real change to apply.
        board.syncAll({{id + QStringLiteral(".7"), Value(double(n++ % 0xFFFFFF))}});
        const QRectF dirty = board.shapes().getShape(id)->sprite->contentRect();
        board.scene().render(&painter, dirty, dirty);
    }
}
BENCHMARK(BM_RepaintAfterOneChange)->Unit(benchmark::kMicrosecond);

// Makes the same changes as BM_RepaintAfterOneChange but paints nothing, so the gap between the
// two is the cost of the repaint.
void BM_SyncOneChange(benchmark::State &state)
{
    BoardFixture board;
    board.syncAll(page());
    int n = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("s%1").arg((n * 10 + 3) % kShapes);
        board.syncAll({{id + QStringLiteral(".7"), Value(double(n++ % 0xFFFFFF))}});
    }
}
BENCHMARK(BM_SyncOneChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
