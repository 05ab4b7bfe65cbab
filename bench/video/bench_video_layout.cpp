// One layout of 200 tiles in each style: pure geometry (a container and
// tiles with no pixels, effects off), the time of one refresh.
#include "video/LayoutContainer.h"
#include "video/LayoutTile.h"
#include "video/VideoLayoutManagerMobile.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

void Refresh(benchmark::State &state)
{
    const QString style = VideoLayoutManagerMobile::layoutStyles().at(int(state.range(0)));
    state.SetLabel(style.toStdString());
    LayoutArea area(1280, 730);
    VideoLayoutManagerMobile engine(&area, 0, 0, 5, 5);
    std::vector<std::unique_ptr<LayoutBox>> tiles;
    for (int i = 0; i < 200; ++i) {
        tiles.push_back(std::make_unique<LayoutBox>());
        const QString id = QStringLiteral("u-%1").arg(i);
        engine.addVideo(id, id, tiles.back().get(), false, i == 0);
    }
    engine.setMode(style, false);
    for (auto _ : state) {
        engine.refresh();
        benchmark::DoNotOptimize(tiles.back()->tileX());
    }
    state.SetItemsProcessed(state.iterations() * 200);
}

} // namespace

BENCHMARK(Refresh)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
