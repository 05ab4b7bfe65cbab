// The marked-up exhibit document of 100 pages with 50 shapes each (rects,
// ellipses, lines, pencil strokes and text boxes), built from the data
// object in canvas mode and in SVG mode (goal: 50 ms each).
#include "base/HeapSettings.h"
#include "ExhibitRig.h"
#include "Whiteboard.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace markup;
using namespace exhibitrig;

namespace {

constexpr int kPages = 100;
constexpr int kShapes = 50;
const QString kServer = QStringLiteral("http://127.0.0.1:8080");

// The benchmarks later pick shapes out by the dash in these ids, such as s3-17 for shape 17 of
// page 3, so an id format without a dash would leave them with nothing to time.
std::unique_ptr<Exhibit> build()
{
    auto e = std::make_unique<Exhibit>(kServer);
    for (int n = 1; n <= kPages; ++n) {
        QList<QVariantMap> shapes;
        for (int i = 0; i < kShapes; ++i) {
            const QString id = QStringLiteral("s%1-%2").arg(n).arg(i);
            // Steps that wrap round spread the shapes out repeatably: shape 22 gets x = 814 % 800
            // = 14 and y = 1166 % 600 = 566. No two of a page's 50 shapes share an x, as 37 and
            // 800 have no common factor.
            const double x = (i * 37) % 800, y = (i * 53) % 600;
            // Five kinds in turn over 50 shapes give ten of each kind per page, so 1,000 of each
            // over the 100 pages.
            switch (i % 5) {
            case 0: shapes << rect(id, x, y, 40, 30); break;
            case 1: {
                QVariantMap c = rect(id, x, y, 50, 35);
                c["className"] = "circle";
                shapes << c;
                break;
            }
            case 2: {
                QVariantMap l = rect(id, x, y, 120, -40);
                l["className"] = "line";
                l["arrows"] = 2;
                shapes << l;
                break;
            }
            case 3: {
                // The box is left at zero size; the stroke's extent is in the two point lists,
                // which have eight entries each.
                QVariantMap p = rect(id, x, y, 0, 0);
                p["className"] = "pencil";
                p["pointsX"] = "0,10,25,40,60,80,95,120";
                p["pointsY"] = "0,12,5,30,22,41,35,50";
                shapes << p;
                break;
            }
            default: shapes << text(id, x, y, QStringLiteral("Note %1 on page %2").arg(i).arg(n)); break;
            }
        }
        e->page(n, imageUrl(kServer, n), 850, 1100, shapes);
    }
    return e;
}

// Shared by all the benchmarks, which use it unchecked, so main must fill it before running them.
std::unique_ptr<Exhibit> g_exhibit;

void ExportCanvasMode(benchmark::State &state)
{
    qsizetype size = 0;
    for (auto _ : state)
        size = g_exhibit->mgr->getHTMLOutput().size();
    state.counters["chars"] = double(size);
}
BENCHMARK(ExportCanvasMode)->Unit(benchmark::kMillisecond)->Iterations(10);

void ExportSvgMode(benchmark::State &state)
{
    qsizetype size = 0;
    for (auto _ : state)
        size = g_exhibit->mgr->getHTMLOutput(false, true, false).size();
    state.counters["chars"] = double(size);
}
BENCHMARK(ExportSvgMode)->Unit(benchmark::kMillisecond)->Iterations(10);

// The two parts of that time: rebuilding the 5,000 property objects from
// the slots, and the shapes' own canvas scripts over ready objects.
void RebuildRecords(benchmark::State &state)
{
    // The slot names are gathered before the loop, so walking and filtering the keys is not timed.
    const rtmp::SharedObject &so = g_exhibit->data;
    QStringList ids;
    for (const QString &k : so.data().keys())
        if (k.contains(QLatin1Char('-')))
            ids << k;
    for (auto _ : state)
        for (const QString &id : ids)
            benchmark::DoNotOptimize(ShapeRecords::propObjectFromValue(so.property(id)));
}
BENCHMARK(RebuildRecords)->Unit(benchmark::kMillisecond)->Iterations(10);

// Per kind, 1,000 shapes each (a text box's part is its SVG tag).
void ShapeTextsOnly(benchmark::State &state, const QString &kind)
{
    // The property objects are rebuilt here, outside the timed loop, so that only the making of
    // the text is measured. A kind that matches no className would leave the list empty and time
    // an empty loop.
    QList<QVariantMap> props;
    for (const QString &k : g_exhibit->data.data().keys())
        if (k.contains(QLatin1Char('-'))) {
            QVariantMap p = ShapeRecords::propObjectFromValue(g_exhibit->data.property(k));
            if (p.value("className").toString() == kind)
                props << p;
        }
    const bool text = kind == QLatin1String("text");
    // as_const keeps the range-for from detaching the list.
    for (auto _ : state)
        for (const QVariantMap &p : std::as_const(props))
            benchmark::DoNotOptimize(text ? Whiteboard::getShapeSVGTagFromProps(p)
                                          : Whiteboard::getShapeCanvasScriptFromProps(p, QStringLiteral("ct1")));
}
BENCHMARK_CAPTURE(ShapeTextsOnly, rect, QStringLiteral("rect"))->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(ShapeTextsOnly, circle, QStringLiteral("circle"))->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(ShapeTextsOnly, line, QStringLiteral("line"))->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(ShapeTextsOnly, pencil, QStringLiteral("pencil"))->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(ShapeTextsOnly, text, QStringLiteral("text"))->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    base::applyHeapSettings(); // as the app does first thing
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_exhibit = build();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A global would otherwise outlive app, which is destroyed when main returns; this releases
    // the exhibit while the application still exists.
    g_exhibit.reset();
    return 0;
}
