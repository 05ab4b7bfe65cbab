// The markup sync over loopback to the test media server: a late joiner's
// first sync of a 20-page exhibit with 1,000 shapes on the page shown, up to
// the page drawn (goal: 300 ms); and one shape changed by another viewer,
// from its write to the change applied and the frame drawn here (goal: within
// a 16 ms frame, so 100 changes a second never cost a frame over 16 ms).
#include "SyncRig.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace markup;

namespace {

constexpr int kPages = 20;
constexpr int kShapes = 1000;

struct Scene {
    rig::Rig rig;
    bool ready = false;
    Scene()
    {
        if (!rig.start() || !rig.seed(3))
            return;
        for (int n = 4; n <= kPages; ++n)
            rig.markup()->setSlot(SharedPageData::slotName(n), SharedPageData(n, {}, 80, 60).toValue());
        SharedPageData p1 = *rig.serverPage(1);
        for (int i = 0; i < kShapes; ++i) {
            const QString id = QStringLiteral("s-%1").arg(i);
            p1.shapeIDs << id;
            rig.markup()->setSlot(id, amf::Value::list({"id,className,x,y,width,height,fillColor", id,
                                                        i % 2 ? "rect" : "circle", (i * 37) % 800, (i * 53) % 600,
                                                        20 + i % 40, 15 + i % 30, 0x3366CC}));
        }
        rig.markup()->setSlot("page_1", p1.toValue());
        rig.markup()->setSlot("currentPage", 1.0);
        ready = true;
    }
};

Scene *g_scene = nullptr;
Scene &scene() { return *g_scene; }

void LateJoinerFirstSync(benchmark::State &state)
{
    Scene &s = scene();
    if (!s.ready)
        return state.SkipWithError("no scene");
    for (auto _ : state) {
        rig::Viewer v;
        if (!v.join(s.rig.url(), "C", s.rig.dataServer()) || v.board.shapeCount() != kShapes)
            return state.SkipWithError("late joiner not in step");
        v.stage.frame();
    }
}
BENCHMARK(LateJoinerFirstSync)->Unit(benchmark::kMillisecond)->Iterations(5);

void RemoteShapeChange(benchmark::State &state)
{
    Scene &s = scene();
    if (!s.ready)
        return state.SkipWithError("no scene");
    rig::Viewer a, b;
    if (!a.join(s.rig.url(), "A", s.rig.dataServer()) || !b.join(s.rig.url(), "B", s.rig.dataServer()))
        return state.SkipWithError("viewers not in step");
    b.stage.frame();
    QEventLoop loop;
    bool applied = false;
    b.mgr->addEventListener(SharedDataMgrBase::SHAPE_DATA_CHANGED, [&](MarkupEvent &) {
        applied = true;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    int x = 0;
    for (auto _ : state) {
        applied = false;
        a.board.updateShapePropertiesByID("s-7", QVariantMap{{"x", ++x % 700}});
        guard.start(2000);
        loop.exec();
        if (!applied)
            return state.SkipWithError("change not applied");
        b.stage.frame();
    }
}
BENCHMARK(RemoteShapeChange)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_scene = new Scene;
    benchmark::RunSpecifiedBenchmarks();
    delete g_scene;
    benchmark::Shutdown();
    return 0;
}
