// A page of 1,000 markup shapes on a 1200 x 1600 drawing area: building them
// from their stored records, finding the shape under a point, and one frame's
// repaint after one shape moved, and the per-frame work of a pencil stroke.
#include "Whiteboard.h"
#include "display/Container.h"
#include "display/Stage.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <benchmark/benchmark.h>

using namespace markup;

namespace {

constexpr int kShapes = 1000;
const QSize kPage(1200, 1600);

// Rectangles, ellipses and triangles scattered over the page, as records.
QList<QVariantMap> pageRecords()
{
    QList<QVariantMap> out;
    static const QStringList classes{"rect", "circle", "tri"};
    for (int i = 0; i < kShapes; ++i) {
        out << QVariantMap{{"id", QStringLiteral("S%1").arg(i)},
                           {"className", classes[i % 3]},
                           {"x", (i * 37) % 1150},
                           {"y", (i * 53) % 1550},
                           {"width", 20 + i % 60},
                           {"height", (i % 2 ? -1 : 1) * (15 + i % 40)},
                           {"lineThickness", 2},
                           {"lineColor", 0xFF0000u},
                           {"fillColor", 0xFFFF00u},
                           {"lineAlpha", 100},
                           {"fillAlpha", 40},
                           {"type", i % 2}};
    }
    return out;
}

struct Page {
    Stage stage{kPage};
    std::shared_ptr<Container> area = std::make_shared<Container>(QSizeF(kPage));
    Whiteboard board{&stage, area};
    Page()
    {
        stage.addChild(area);
        for (const QVariantMap &r : pageRecords())
            board.createShape(r);
        stage.frame();
    }
};

void CreateFromRecords(benchmark::State &state)
{
    const QList<QVariantMap> records = pageRecords();
    for (auto _ : state) {
        Stage stage(kPage);
        auto area = std::make_shared<Container>(QSizeF(kPage));
        stage.addChild(area);
        Whiteboard board(&stage, area);
        for (const QVariantMap &r : records)
            board.createShape(r);
        benchmark::DoNotOptimize(board.shapeCount());
    }
}
BENCHMARK(CreateFromRecords)->Unit(benchmark::kMillisecond);

void HitTestAtPoint(benchmark::State &state)
{
    Page page;
    int i = 0;
    for (auto _ : state) {
        const QPointF p((i * 131) % kPage.width(), (i * 197) % kPage.height());
        benchmark::DoNotOptimize(page.board.getShapeUnderPoint(p));
        ++i;
    }
}
BENCHMARK(HitTestAtPoint)->Unit(benchmark::kMicrosecond);

void RepaintAfterMovingOne(benchmark::State &state)
{
    Page page;
    ToolBase *moved = page.board.shape(QStringLiteral("S500"));
    int step = 0;
    for (auto _ : state) {
        ++step;
        page.board.updateShapePropertiesByID(QStringLiteral("S500"),
                                             {{"x", 300 + step % 200}, {"y", 400 + step % 150}}, false);
        page.stage.frame();
    }
    benchmark::DoNotOptimize(moved->x());
}
BENCHMARK(RepaintAfterMovingOne)->Unit(benchmark::kMillisecond);

void FullRepaint(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        page.area->invalidate();
        page.area->setX(page.area->x() == 0 ? 0.5 : 0);
        page.stage.frame();
    }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

// A pencil drag of 600 frames (ten seconds at 60 a second) over the page:
// each frame samples the pointer, adds one point, redraws the stroke and
// repaints. Counters: the median and 99th percentile of one frame, in ms.
void PencilDragFrames(benchmark::State &state)
{
    Page page;
    page.board.setTool(QStringLiteral("pencil"));
    std::vector<double> frames;
    for (auto _ : state) {
        page.stage.pointerMove({100, 100});
        page.stage.pointerDown({100, 100});
        for (int f = 0; f < 600; ++f) {
            // A hand's pace: about 1.5 px a frame to the right, waving up and down.
            page.stage.pointerMove({100 + f * 1.5, 300 + 40 * std::sin(f / 20.0)});
            const auto t0 = std::chrono::steady_clock::now();
            page.stage.frame();
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        page.stage.pointerUp(page.stage.mouseLocation());
        state.PauseTiming();
        page.board.deleteSelectedShape(false);
        page.board.setTool(QStringLiteral("pencil"));
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_p50_ms"] = frames[frames.size() / 2];
    state.counters["frame_p99_ms"] = frames[frames.size() * 99 / 100];
}
BENCHMARK(PencilDragFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
