// The deposition screen in a live deposition, in real time: the client joined
// over loopback to the scripted deposition on the test media server (its own
// process, `tell_mediaserver --meeting`), the transcript screen shown
// (offscreen, 1280x800), the server's transcript feed sending 30 finished
// lines a second with the live line between them, and two witnesses sending
// 320x240 video at 15 pictures a second (FLV files made by ffmpeg and looped
// by the server).
//
// By default it measures what a line costs in one run: after 10 s to settle
// the feed is paused and resumed by turns (the server's "feed pause" and
// "feed resume" commands on its standard input), phases of 4.5 s, a pause
// first and last, the videos on all the time. This process's CPU (the
// client alone) is read at each phase's start, half a second after the
// switch, and at its end, with the rows shown; each lines phase gives
// (its CPU rate - the mean of its two neighbouring pauses') x its length /
// its rows. Reported: the median over the pairs (`per_line_ms`), its
// spread, and the rates. TELL_BENCH_PAIRS sets the pairs (10), TELL_BENCH_LINES
// the feed's rate (30).
//
// With TELL_BENCH_SECONDS set, or TELL_BENCH_LINES=0 (the videos alone), it
// measures the old way, without pauses: this process's CPU as a share of one
// core over that time (600 s unless set), the server's beside it, and this
// process's resident memory sampled every 10 seconds: at the start of the
// measured time, in the middle, at the end and the highest; each minute's
// figures are also written to stderr as they come. With TELL_BENCH_SHOT set
// to a folder, after the measured time the window as it stands on screen (its
// backing store) and as a fresh paint gives it are saved there ("shown.png",
// "fresh.png"), and whether the transcript's rows are the same in both is
// written to stderr (the list caught up first).
#include "../../tests/transcript/depo/DepositionJoin.h"
#include "../video/LivePeers.h"
#include "media/Video.h"
#include "rtmp/ConnectionSettings.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "../WidgetBenchMain.h"

using brevaxis::views::TranscriptHorizontal;

namespace {

// Ten seconds of 320x240 video at 15 a second, a key picture each second.
bool makeVideo(const QString &path, const QString &pattern)
{
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       pattern + QStringLiteral("=size=320x240:rate=15"), "-t", "10", "-an", "-c:v", "flv", "-q:v", "8",
                       "-g", "15", "-f", "flv", path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The deposition fixture with the witness (d-2) and opposing counsel (d-3)
// present, each sending one of the two files as an encoder stream, and the
// transcript feed `feed` (a fixture value; none when empty).
QString fixtureWith(const QString &walt, const QString &olga, const QString &feed)
{
    QFile in(QStringLiteral(TELL_MEETING_FIXTURES) + QStringLiteral("/deposition.json"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString json = QString::fromUtf8(in.readAll());
    const QString noEncoder = QStringLiteral("[\"StreamFMLE\", \"\"]");
    for (const QString &id : {QStringLiteral("d-2"), QStringLiteral("d-3")}) {
        const qsizetype at = json.indexOf(QStringLiteral("[\"id\", \"%1\"],").arg(id));
        if (at < 0)
            return {};
        json.insert(at, QStringLiteral("[\"present\", true], "));
        const qsizetype fmle = json.indexOf(noEncoder, at);
        json.replace(fmle, noEncoder.size(), QStringLiteral("[\"StreamFMLE\", \"%1-encoder\"]").arg(id));
    }
    json.replace(QStringLiteral("[\"phoneBridge\", \"\"]"),
                 QStringLiteral("[\"recordedStreams\", {\"array\": ["
                                "{\"object\": [[\"name\", \"d-2-encoder\"], [\"file\", \"%1\"]]}, "
                                "{\"object\": [[\"name\", \"d-3-encoder\"], [\"file\", \"%2\"]]}]}], %3[\"phoneBridge\", \"\"]")
                     .arg(walt, olga, feed.isEmpty() ? QString() : QStringLiteral("[\"transcriptFeed\", %1], ").arg(feed)));
    return json;
}

const QStringList kWords = {QStringLiteral("Q."), QStringLiteral("And"), QStringLiteral("where"), QStringLiteral("were"),
                            QStringLiteral("you"), QStringLiteral("on"), QStringLiteral("the"), QStringLiteral("night"),
                            QStringLiteral("of"), QStringLiteral("March"), QStringLiteral("3rd,"), QStringLiteral("Mr."),
                            QStringLiteral("Witness?"), QStringLiteral("A."), QStringLiteral("At"), QStringLiteral("home.")};

// A line of about 50 characters, different for each number.
QString lineText(int n)
{
    QString s;
    for (int w = 0; s.size() < 50; ++w)
        s += kWords[(n * 7 + w * 3) % kWords.size()] + QLatin1Char(' ');
    return s + QString::number(n);
}

// The reporter's feed as the server plays it: `count` lines at `perSecond`,
// from the first joining. Each step writes the line before out whole and
// shows the next one half typed as the live line, so every line is one
// "addLine" call and one change of the live line.
QString feedOf(int count, int perSecond)
{
    QString steps;
    qint64 at = 0;
    for (int n = 0; n <= count; ++n) {
        const qint64 next = qint64(n) * 1000 / perSecond;
        const auto time = [&](int k) {
            return QTime(10, 0).addMSecs(qint64(k) * 1000 / perSecond).toString(QStringLiteral("hh:mm:ss"));
        };
        QString step = QStringLiteral("[\"after\", {\"int\": %1}]").arg(next - at);
        at = next;
        if (n > 0) {
            const int k = n - 1;
            step += QStringLiteral(", [\"addLine\", {\"object\": [[\"buffer\", \"%1\"], [\"linenum\", {\"int\": %2}], "
                                   "[\"pagenum\", {\"int\": %3}], [\"timestamp\", \"%4\"], [\"xtime\", {\"int\": %5}]]}]")
                        .arg(lineText(k))
                        .arg(k % 25 + 1)
                        .arg(k / 25 + 1)
                        .arg(time(k))
                        .arg(1000 + k);
        }
        if (n < count) {
            const QString text = lineText(n);
            step += QStringLiteral(", [\"liveLine\", \"%1\"], [\"lnTime\", \"%2\"], [\"lnPage\", {\"int\": %3}], "
                                   "[\"lnNumber\", {\"int\": %4}]")
                        .arg(text.left(text.size() / 2), time(n))
                        .arg(n / 25 + 1)
                        .arg(n % 25 + 1);
        }
        if (!steps.isEmpty())
            steps += QStringLiteral(", ");
        steps += QStringLiteral("{\"object\": [") + step + QStringLiteral("]}");
    }
    return QStringLiteral("{\"object\": [[\"steps\", {\"array\": [") + steps + QStringLiteral("]}]]}");
}

// Runs the event loop for `ms`, as the app runs it: every event handled as it
// comes (QTest::qWait sleeps 10 ms between its rounds of events, which holds
// messages back and handles them in batches).
void runFor(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until something listens at the port.
bool listening(int port)
{
    return QTest::qWaitFor([port] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        return probe.waitForConnected(200);
    }, 10000);
}

// One phase of the paired measurement: from half a second after its switch
// to the next switch.
struct Phase {
    double cpu = 0;
    double seconds = 0;
    qsizetype rows = 0;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The feed paused and resumed by turns, `pairs` lines phases between
// `pairs + 1` pauses; what a line costs in each lines phase beside its
// neighbouring pauses. Counters into `state`.
void measurePaired(benchmark::State &state, QProcess &server, qint64 serverPid, const StenoLineModel *rows, int pairs)
{
    constexpr int kPhaseMs = 4500;
    constexpr int kSkipMs = 500;
    QElapsedTimer wall;
    wall.start();
    const double server0 = bench::processSeconds(serverPid);
    std::vector<Phase> phases;
    for (int k = 0; k <= 2 * pairs; ++k) {
        const bool lines = k % 2 == 1;
        server.write(lines ? "feed resume\n" : "feed pause\n");
        server.waitForBytesWritten(1000);
        runFor(int(qint64(k) * kPhaseMs + kSkipMs - wall.elapsed()));
        const double cpu0 = bench::cpuSeconds();
        const qint64 t0 = wall.elapsed();
        const qsizetype rows0 = rows->length();
        runFor(int(qint64(k + 1) * kPhaseMs - wall.elapsed()));
        phases.push_back({bench::cpuSeconds() - cpu0, double(wall.elapsed() - t0) / 1000, rows->length() - rows0});
    }
    const double serverCpu = bench::processSeconds(serverPid) - server0;
    const double elapsed = double(wall.elapsed()) / 1000;
    server.write("feed resume\n");
    std::vector<double> perLine, linesRate, pauseRate, linesPerSecond;
    qsizetype pauseRows = 0;
    const auto rate = [](const Phase &p) { return p.cpu / p.seconds; };
    for (size_t k = 0; k < phases.size(); k += 2) {
        pauseRate.push_back(rate(phases[k]));
        pauseRows += phases[k].rows;
    }
    for (size_t k = 1; k < phases.size(); k += 2) {
        const Phase &l = phases[k];
        const double base = (rate(phases[k - 1]) + rate(phases[k + 1])) / 2;
        linesRate.push_back(rate(l));
        linesPerSecond.push_back(double(l.rows) / l.seconds);
        if (l.rows > 0)
            perLine.push_back((rate(l) - base) * l.seconds / double(l.rows) * 1000);
        std::fprintf(stderr, "pair %2zu: pauses %.2f / %.2f %%, lines %.2f %% (%lld rows): %.3f ms a line\n", k / 2 + 1,
                     rate(phases[k - 1]) * 100, rate(phases[k + 1]) * 100, rate(l) * 100, qlonglong(l.rows),
                     perLine.empty() ? 0.0 : perLine.back());
    }
    std::vector<double> sorted = perLine;
    std::sort(sorted.begin(), sorted.end());
    const auto quartile = [&](double q) { return sorted.empty() ? 0.0 : sorted[size_t(q * double(sorted.size() - 1) + 0.5)]; };
    double cpu = 0;
    for (const Phase &p : phases)
        cpu += p.cpu;
    state.SetIterationTime(cpu);
    state.counters["per_line_ms"] = median(perLine);
    state.counters["per_line_ms_min"] = sorted.empty() ? 0 : sorted.front();
    state.counters["per_line_ms_q1"] = quartile(0.25);
    state.counters["per_line_ms_q3"] = quartile(0.75);
    state.counters["per_line_ms_max"] = sorted.empty() ? 0 : sorted.back();
    state.counters["core_share_lines"] = median(linesRate);
    state.counters["core_share_pauses"] = median(pauseRate);
    state.counters["lines_per_s"] = median(linesPerSecond);
    state.counters["rows_in_pauses"] = double(pauseRows);
    state.counters["server_core_share"] = serverCpu / elapsed;
    state.counters["rows"] = double(rows->length());
}

void DepositionLive(benchmark::State &state)
{
    const int perSecond = qEnvironmentVariableIsSet("TELL_BENCH_LINES") ? qEnvironmentVariableIntValue("TELL_BENCH_LINES") : 30;
    const bool paired = !qEnvironmentVariableIsSet("TELL_BENCH_SECONDS") && perSecond > 0;
    const int pairs = qEnvironmentVariableIsSet("TELL_BENCH_PAIRS") ? std::max(1, qEnvironmentVariableIntValue("TELL_BENCH_PAIRS")) : 10;
    const int seconds = paired ? (2 * pairs + 1) * 5
        : qEnvironmentVariableIsSet("TELL_BENCH_SECONDS") ? std::max(10, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS"))
                                                          : 600;
    for (auto _ : state) {
        QTemporaryDir tmp;
        const QString walt = tmp.filePath(QStringLiteral("walt.flv"));
        const QString olga = tmp.filePath(QStringLiteral("olga.flv"));
        if (!makeVideo(walt, QStringLiteral("testsrc")) || !makeVideo(olga, QStringLiteral("testsrc2"))) {
            state.SkipWithError("ffmpeg could not make the videos");
            return;
        }
        // Lines for the joining, the settling and the measured time, with room.
        const int lines = perSecond > 0 ? perSecond * (seconds + 60) : 0;
        QFile out(tmp.filePath(QStringLiteral("depo-live.json")));
        const QString json = fixtureWith(walt, olga, lines > 0 ? feedOf(lines, perSecond) : QString());
        if (json.isEmpty() || !out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no fixture");
            return;
        }
        out.write(json.toUtf8());
        out.close();
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost)) {
            state.SkipWithError("no free port");
            return;
        }
        const int port = probe.serverPort();
        probe.close();
        // Its standard input a pipe for the feed's commands; nothing else of
        // it watched by this process.
        QProcess server;
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(QStringLiteral(TELL_BINARY_DIR "/testing/mediaserver/tell_mediaserver"),
                     {"-p", QString::number(port), "--meeting", out.fileName(), "--commands"});
        if (!server.waitForStarted(10000) || !listening(port)) {
            state.SkipWithError("the media server did not start");
            return;
        }
        const qint64 serverPid = server.processId();
        rtmp::ConnectionSettings::defaults().remap.clear();
        rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("localhost"), quint16(port));

        ShellFixture f;
        transcript::registerDepositionScreens();
        FMSEndpoint *ep = joinDeposition(f);
        if (!QTest::qWaitFor([&] { return ep->state() == FMSEndpoint::State::Live; }, 10000)) {
            state.SkipWithError("not live");
            return;
        }
        auto *screen = qobject_cast<TranscriptHorizontal *>(f.app->navigator()->pushView(TranscriptHorizontal::CLASS_NAME));
        f.app->window()->resize(1280, 800);
        const auto video = [&](const char *id) { return ep->getIncomingVideo(QString::fromLatin1(id)); };
        if (!screen || !QTest::qWaitFor([&] {
                return video("d-2-encoder") && video("d-3-encoder") && video("d-2-encoder")->framesShown() > 0
                    && video("d-3-encoder")->framesShown() > 0;
            }, 20000)) {
            state.SkipWithError("the two videos did not show");
            return;
        }
        StenoLineModel *rows = screen->transcriptPane()->stenoCtrl->rows();

        QElapsedTimer wall;
        wall.start();
        // Ten seconds to settle, then the measured time.
        runFor(10000);
        if (paired) {
            const quint64 frames0 = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown();
            const qint64 wall0 = wall.elapsed();
            measurePaired(state, server, serverPid, rows, pairs);
            const quint64 frames = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown() - frames0;
            state.counters["frames_per_s"] = double(frames) / (double(wall.elapsed() - wall0) / 1000);
        } else {
            const double cpu0 = bench::cpuSeconds();
            const double server0 = bench::processSeconds(serverPid);
            const qsizetype rows0 = rows->length();
            const qint64 wall0 = wall.elapsed();
            const quint64 frames0 = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown();
            QList<long> rss{bench::residentKb()};
            double cpuMid = 0;
            qint64 wallMid = 0;
            const int samples = seconds / 10;
            for (int i = 1; i <= samples; ++i) {
                runFor(int(qint64(i) * 10000 - (wall.elapsed() - wall0)));
                rss << bench::residentKb();
                if (i == samples / 2) {
                    cpuMid = bench::cpuSeconds() - cpu0;
                    wallMid = wall.elapsed() - wall0;
                }
                if (i % 6 == 0) {
                    std::fprintf(stderr, "%4d s: cpu %.3f of a core, rss %ld kB, %d rows\n", i * 10,
                                 (bench::cpuSeconds() - cpu0) / (double(wall.elapsed() - wall0) / 1000), rss.last(),
                                 int(rows->length()));
                }
            }
            const double cpu = bench::cpuSeconds() - cpu0;
            const double serverCpu = bench::processSeconds(serverPid) - server0;
            const double elapsed = double(wall.elapsed() - wall0) / 1000;
            const qsizetype shownRows = rows->length() - rows0;
            const quint64 frames = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown() - frames0;
            state.SetIterationTime(cpu);
            state.counters["core_share"] = cpu / elapsed;
            state.counters["core_share_1st_half"] = wallMid > 0 ? cpuMid / (double(wallMid) / 1000) : 0;
            state.counters["server_core_share"] = serverCpu / elapsed;
            state.counters["lines_per_s"] = double(shownRows) / elapsed;
            state.counters["rows"] = double(rows->length());
            state.counters["frames_per_s"] = double(frames) / elapsed;
            state.counters["rss_kb_start"] = double(rss.first());
            state.counters["rss_kb_mid"] = double(rss.at(rss.size() / 2));
            state.counters["rss_kb_end"] = double(rss.last());
            state.counters["rss_kb_max"] = double(*std::max_element(rss.cbegin(), rss.cend()));
        }
        if (const QString shots = qEnvironmentVariable("TELL_BENCH_SHOT"); !shots.isEmpty()) {
            // The lines that came since the list's last catch-up (at most
            // 100 ms of them) moved and painted as the next catch-up would,
            // before the feed brings more.
            StenoText *list = screen->transcriptPane()->stenoCtrl->st_Main;
            list->catchUp();
            QCoreApplication::sendPostedEvents();
            QWidget *window = f.app->window();
            const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            shown.save(shots + QStringLiteral("/shown.png"));
            fresh.save(shots + QStringLiteral("/fresh.png"));
            QWidget *port = list->viewport();
            const QRect at(port->mapTo(window, QPoint()), port->size());
            std::fprintf(stderr, "transcript rows on screen %s a fresh paint of them\n",
                         shown.copy(at) == fresh.copy(at) ? "are the same as" : "DIFFER from");
        }
        QTest::qWait(500);

        f.app->navigator()->popAll();
        f.app->o_MediaServer = nullptr;
        ep->disconnect();
        delete ep;
        rtmp::ConnectionSettings::defaults().remap.clear();
        server.kill();
        server.waitForFinished(5000);
    }
}

} // namespace

BENCHMARK(DepositionLive)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
