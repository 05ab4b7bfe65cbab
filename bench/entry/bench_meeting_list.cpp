// A meeting search that finds 10,000 meetings, from the answer's last byte to
// the rows shown: the lookup screen searches the loopback gateway (TLS, as the
// data server is reached), the answer arrives, is decoded, leads to the
// meeting list, which fills its 10,000 rows and paints them. The clock starts
// when the gateway's connection has handed the answer's last byte to the
// system (so reading it, TLS included, is inside the measured time) and stops
// at the list's first paint with every row in. The gateway's encoding of the
// answer is outside the measured time.
#include "TestGateway.h"
#include "base/HeapSettings.h"
#include "entry/EntryScreens.h"
#include "entry/MeetingList.h"
#include "remoting/RemotingClient.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/HostMap.h"
#include "ui/MainWindow.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QSet>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>

using App = meetingApp_Tellarion_Android;

namespace {

constexpr int kMeetings = 10000;

// Rows as the meeting search answers them.
amf::Value meetings()
{
    QList<amf::Value> list;
    list.reserve(kMeetings);
    for (int i = 0; i < kMeetings; ++i)
        list << amf::Value::record({{"Acc_Domain", "acme"},
                                    {"Meet_ID", i + 1},
                                    {"Meet_Name", QStringLiteral("Weekly review %1 \u2014 team %2").arg(i).arg(i % 37)},
                                    {"Meet_ScheduledDateTime", QStringLiteral("2026-%1-%2 14:30:00").arg(1 + i % 12).arg(1 + i % 28)},
                                    {"Meet_EnableMeetingList", 1},
                                    {"Meet_Password", ""},
                                    {"Meet_RequireRegistration", 0}});
    return amf::Value::list(list);
}

// Stops the clock at the first paint of the list's rows once all are in.
class FirstPaint : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    qint64 paintedAt = -1;
    QListWidget *list = nullptr;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && paintedAt < 0 && list && o == list->viewport() && list->count() == kMeetings)
            paintedAt = clock->nsecsElapsed();
        return QObject::eventFilter(o, e);
    }
};

void MeetingList10k(benchmark::State &state)
{
    const auto certificate = testgateway::TestCertificate::make();
    if (!certificate) {
        state.SkipWithError("no test certificate");
        return;
    }
    remoting::RemotingClient::shared().setExtraCaCertificates({certificate->authority});
    testgateway::TestGateway gateway;
    if (!gateway.listenTls(*certificate).ok()) {
        state.SkipWithError("the gateway cannot listen");
        return;
    }
    gateway.script(QStringLiteral("meeting.Main"), QStringLiteral("appFindMeetingsByDomain"),
                   testgateway::ScriptedAnswer::value(meetings()));
    QTemporaryDir dir;
    App::Options o;
    o.dataRoot = dir.path();
    o.showWindow = false;
    App app(o);
    app.window()->resize(1280, 800);
    app.window()->show();
    HostMap::shared().clear();
    HostMap::shared().add(QUrl(app.s_dataServer()).host(), gateway.domain());

    QElapsedTimer clock;
    qint64 lastByteAt = -1;
    bool early = false; // the list was there before the answer was all sent
    // The answer's last byte: the gateway's connection has handed every byte
    // of it to the system (the client reads it over loopback from there).
    QSet<QSslSocket *> watched;
    QObject::connect(&gateway, &testgateway::TestGateway::called, &app, [&](const testgateway::RecordedCall &) {
        for (QSslSocket *socket : gateway.findChildren<QSslSocket *>()) {
            if (watched.contains(socket))
                continue;
            watched.insert(socket);
            QObject::connect(socket, &QObject::destroyed, &app, [&watched, socket] { watched.remove(socket); });
            QObject::connect(socket, &QSslSocket::encryptedBytesWritten, &app, [&, socket](qint64) {
                if (socket->bytesToWrite() == 0 && socket->encryptedBytesToWrite() == 0) {
                    lastByteAt = clock.nsecsElapsed();
                    early = app.navigator()->activeViewIs(QStringLiteral("MeetingList"));
                }
            });
        }
    });
    // When the list became the active screen (its rows are in by then).
    qint64 listAt = -1;
    QObject::connect(app.navigator(), &ui::ViewNavigator::activeViewChanged, &app, [&](ui::View *v) {
        if (v && v->className() == u"MeetingList")
            listAt = clock.nsecsElapsed();
    });
    qint64 rows = 0;
    double toList = 0;
    double toPaint = 0;
    for (auto _ : state) {
        app.navigator()->popAll();
        app.navigator()->pushFirstView();
        app.ar_searchCache = amf::Value::list(); // each search goes to the gateway
        QCoreApplication::processEvents();
        lastByteAt = -1;
        FirstPaint painted;
        painted.clock = &clock;
        clock.start();
        app.navigator()->pushView(QStringLiteral("MeetingLoading"), amf::Value::record({{"domain", "acme"}, {"meeting", 77}}));
        QElapsedTimer wall;
        wall.start();
        while (painted.paintedAt < 0 && wall.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            auto *list = qobject_cast<entry::MeetingList *>(app.navigator()->activeView());
            if (list && !painted.list) {
                painted.list = list->li_Meetings;
                list->li_Meetings->viewport()->installEventFilter(&painted);
                list->li_Meetings->viewport()->update();
            }
        }
        if (painted.paintedAt < 0 || lastByteAt < 0 || early) {
            state.SkipWithError("the list was not shown after a complete answer");
            break;
        }
        rows = painted.list->count();
        painted.list->viewport()->removeEventFilter(&painted);
        state.SetIterationTime(double(painted.paintedAt - lastByteAt) / 1e9);
        toList += double(listAt - lastByteAt) / 1e6;
        toPaint += double(painted.paintedAt - listAt) / 1e6;
    }
    state.counters["rows"] = double(rows);
    // Of the measured time: until the list is the active screen with its
    // rows, and from there to the first paint.
    state.counters["to_list_ms"] = benchmark::Counter(toList, benchmark::Counter::kAvgIterations);
    state.counters["list_to_paint_ms"] = benchmark::Counter(toPaint, benchmark::Counter::kAvgIterations);
    app.navigator()->popAll();
    HostMap::shared().clear();
}

} // namespace

BENCHMARK(MeetingList10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    base::applyHeapSettings(); // as the app does first thing
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    entry::registerScreens();
    ui::ViewRegistry::instance().add(QStringLiteral("MeetingJoin"), [] { return new ui::View(QStringLiteral("MeetingJoin")); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
