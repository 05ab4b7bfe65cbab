// A drag of one shape on a page of 1,000 shapes, on a board joined to the
// test media server over loopback: the work of one frame (the pointer moved,
// the frame's poll moves the shape; goal: 2 ms median) and the calls sent
// (counter "calls_per_3_frames": at most one deferred "u" per three frames,
// sent only after the release).
#include "BoardService.h"
#include "MediaServer.h"
#include "clock/Clock.h"
#include "clock/FrameTicker.h"
#include "meetingboard/ConnectionManager.h"
#include "meetingboard/ShapeManager.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/WhiteboardManager.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace meetingboard;

namespace {

constexpr int kShapes = 1000;

// Tests done() before the time limit, so a condition already met returns at once. The limit is
// real time from QElapsedTimer and doesn't depend on the virtual clock installed below.
bool pumpUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void BM_DragOneShapeOnAThousand(benchmark::State &state)
{
    clk::VirtualClock clock;
    clk::Clock::install(&clock);
    {
        mediaserver::MediaServer server;
        server.listen();
        auto &app = server.addApplication(QStringLiteral("meeting"));
        mediaserver::BoardService service(app);
        for (int i = 0; i < kShapes; ++i)
            service.addShape(QStringLiteral("1"), 2 + i % 3,
                             {{0, double((i * 37) % 1800)}, {1, double((i * 53) % 1300)}, {3, 60.0}, {4, 40.0},
                              {5, 2.0}, {6, 0.0}, {7, double(0xEEEEEE)}});
        // Placed at 100, 100 with 80 x 60, so the press at 140, 130 below hits its centre: 100 +
        // 80 / 2 and 100 + 60 / 2.
        const QString target = service.addShape(QStringLiteral("1"), 2,
                                                {{0, 100.0}, {1, 100.0}, {3, 80.0}, {4, 60.0}, {5, 2.0}, {6, 0.0}, {7, 0.0}});
        rtmp::Connection connection;
        connection.connect(server.url(QStringLiteral("rtmp"), QStringLiteral("meeting")));
        WhiteboardManager board;
        if (!pumpUntil([&] { return connection.isConnected(); })) {
            state.SkipWithError("no connection");
            return;
        }
        board.connectAs(&connection, QStringLiteral("1"));
        // The target may not be there yet, so the pointer is tested first. The count is the 1,000
        // shapes plus the target; starting earlier would mix the page's arrival into the drag.
        if (!pumpUntil([&] {
                const ShapePtr s = board.shapeManager()->getShape(target);
                return s && s->isDrawn && int(board.shapeManager()->getShapes().size()) == kShapes + 1;
            })) {
            state.SkipWithError("the page did not arrive");
            return;
        }
        int calls = 0;
        // Connected after the page has arrived, so calls sent while joining aren't counted.
        QObject::connect(&board.connectionManager(), &ConnectionManager::callSent, [&](const QString &) { ++calls; });
        int frames = 0;
        double x = 140;
        board.toolManager()->setTool(QStringLiteral("Select"));
        board.pointerPress({140, 130});
        // One iteration is one frame. x grows by 1 each time, so the pointer has really moved
        // whenever the clock steps.
        for (auto _ : state) {
            x += 1;
            board.pointerMove({x, 130});
            clock.advance(clk::FrameTicker::kFrameMs);
            ++frames;
        }
        board.pointerRelease({x, 130});
        // Gives the deferred call time to go out after the release. These frames are outside the
        // timed loop but count in the ratio: 97 iterations make 100 frames, and 2 calls then give
        // 3.0 * 2 / 100 = 0.06.
        for (int i = 0; i < 3; ++i)
            clock.advance(clk::FrameTicker::kFrameMs);
        frames += 3;
        state.counters["calls_per_3_frames"] = 3.0 * calls / frames;
        state.counters["calls"] = calls;
    }
    // The block above has ended, so board, connection and server are gone while clock still
    // exists; it is uninstalled before it goes out of scope.
    clk::Clock::install(nullptr);
}
BENCHMARK(BM_DragOneShapeOnAThousand)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
