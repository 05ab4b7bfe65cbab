// The deposition screen under a chat flood, in real time: the client joined
// over loopback to the scripted deposition on the test media server, the
// transcript screen shown (offscreen, 1280x800), and the server sending
// group chat lines to everyone at TELL_BENCH_CHAT lines a second (10,000
// unless set) for TELL_BENCH_SECONDS (10 unless set).
//
// Input is probed every 20 ms: a key press posted to the screen, timed from
// its post to its delivery. Reports the median and the 99th percentile of
// that latency during the flood, the lines a second the client took, and
// how long after the flood the client had taken every line sent. The server
// runs in this process too: its sending costs count against the client.
#include "../../tests/transcript/depo/DepositionJoin.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "rtmp/ConnectionSettings.h"
#include "session/MeetingEvent.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include "../WidgetBenchMain.h"

using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;
using session::MeetingEvent;

namespace {

constexpr QEvent::Type kProbe = QEvent::KeyPress;

// Times posted key presses from their post to their delivery.
class InputProbe : public QObject {
public:
    explicit InputProbe(QWidget *target) : m_target(target) { target->installEventFilter(this); }
    void post()
    {
        if (m_waiting)
            return; // the last one is still on its way: counted when it lands
        m_waiting = true;
        m_posted.start();
        QCoreApplication::postEvent(m_target, new QKeyEvent(kProbe, Qt::Key_F24, Qt::NoModifier));
    }
    QList<qint64> latencies;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == kProbe && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F24) {
            latencies << m_posted.elapsed();
            m_waiting = false;
            return true;
        }
        return false;
    }

private:
    QWidget *m_target;
    QElapsedTimer m_posted;
    bool m_waiting = false;
};

qint64 percentile(QList<qint64> v, double p)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size())))];
}

void DepositionChatFlood(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("TELL_BENCH_SECONDS") ? std::max(2, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS")) : 10;
    const int perSecond = qEnvironmentVariableIsSet("TELL_BENCH_CHAT") ? qEnvironmentVariableIntValue("TELL_BENCH_CHAT") : 10000;
    for (auto _ : state) {
        auto fixture = ScriptedMeeting::loadFixture(QStringLiteral(TELL_MEETING_FIXTURES) + QStringLiteral("/deposition.json"));
        if (!fixture) {
            state.SkipWithError(qPrintable(fixture.error()));
            return;
        }
        mediaserver::MediaServer server;
        server.listen();
        ScriptedMeeting meeting(server.addApplication(QStringLiteral("depo")), *fixture);
        QTimer clearRecord;
        QObject::connect(&clearRecord, &QTimer::timeout, &clearRecord, [&] { server.record().clear(); });
        clearRecord.start(1000);
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), server.rtmpPort());

        ShellFixture f;
        transcript::registerDepositionScreens();
        FMSEndpoint *ep = joinDeposition(f);
        if (!QTest::qWaitFor([&] { return ep->state() == FMSEndpoint::State::Live; }, 10000)) {
            state.SkipWithError("not live");
            return;
        }
        auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        f.app->window()->resize(1280, 800);
        if (!screen) {
            state.SkipWithError("no deposition screen");
            return;
        }
        int received = 0;
        QObject listener;
        ep->listen<MeetingEvent>(MeetingEvent::CHAT_NEW, &listener, [&](const MeetingEvent &) { ++received; });

        InputProbe probe(screen);
        QTimer probing;
        QObject::connect(&probing, &QTimer::timeout, &probing, [&] { probe.post(); });
        QElapsedTimer wall;
        int sent = 0;
        QTimer flood;
        const amf::Value everyone = amf::Value::list({amf::Value(QStringLiteral("_ALL_"))});
        QObject::connect(&flood, &QTimer::timeout, &flood, [&] {
            while (qint64(sent) * 1000 / perSecond <= wall.elapsed()) {
                meeting.application().callAll(QStringLiteral("updateMessages"),
                                              {amf::Value(QStringLiteral("Olga Opposing: flood line %1").arg(sent)), everyone});
                ++sent;
            }
        });
        wall.start();
        flood.start(5);
        probing.start(20);
        QTest::qWait(seconds * 1000);
        flood.stop();
        const qint64 floodMs = wall.elapsed();
        const int receivedInFlood = received;
        const QList<qint64> during = probe.latencies;
        QElapsedTimer catchUp;
        catchUp.start();
        QTest::qWaitFor([&] { return received >= sent; }, 60000);
        const qint64 caughtUpMs = catchUp.elapsed();
        probing.stop();

        state.SetIterationTime(double(floodMs) / 1000);
        state.counters["input_ms_median"] = double(percentile(during, 0.5));
        state.counters["input_ms_p99"] = double(percentile(during, 0.99));
        state.counters["input_probes"] = double(during.size());
        state.counters["lines_sent_per_s"] = double(sent) * 1000 / double(floodMs);
        state.counters["lines_taken_per_s"] = double(receivedInFlood) * 1000 / double(floodMs);
        state.counters["current_after_ms"] = double(received >= sent ? caughtUpMs : -1);

        f.app->navigator()->popAll();
        f.app->o_MediaServer = nullptr;
        ep->disconnect();
        delete ep;
        rtmp::ConnectionSettings::defaults().remap.clear();
    }
}

} // namespace

BENCHMARK(DepositionChatFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
