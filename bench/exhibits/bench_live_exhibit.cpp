// From "Start Now" on one participant to the other participant's panel
// showing the first page's picture, over loopback: the page records written
// into a new markup object, the meeting state relayed by the test media
// server, the second panel made and loaded, its markup object opened and
// page 1's picture fetched from the file-storage peer over TLS. Goal:
// at most 500 ms. Each round shows a file of its own (a new markup object).
#include "../../tests/exhibits/live/LiveRig.h"
#include "exhibits/ExhibitStarter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include "../WidgetBenchMain.h"

namespace {
void StartToFirstPageShown(benchmark::State &state)
{
    LiveRig r;
    if (!r.start()) {
        state.SkipWithError("the loopback peers did not start");
        return;
    }
    FMSEndpoint &a = *r.a->endpoint;
    int round = 0;
    for (auto _ : state) {
        const qint64 id = r.peer.service.addSplitFile(QStringLiteral("round-%1.pdf").arg(++round), ExhibitPeer::pdf(1),
                                                      {LiveRig::pagePng(1)});
        amf::Value record = r.peer.service.record(id);
        QElapsedTimer clock;
        clock.start();
        ExhibitStarter start(&a, record, QStringLiteral("Round"), a.userID(), QStringLiteral("https://") + a.domainName);
        start.start();
        const bool shown = r.waitFor([&] { return r.panelB.pageColour().isValid() && r.panelB.pageColour().alpha() == 255; }, 10000);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!shown) {
            state.SkipWithError("the first page was not shown");
            return;
        }
        r.rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("End Exhibit"))}});
        r.waitFor([&] { return !r.panelB.panel; });
    }
}
} // namespace

BENCHMARK(StartToFirstPageShown)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
