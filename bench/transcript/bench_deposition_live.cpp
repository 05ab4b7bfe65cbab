// The deposition screen in a live deposition, in real time: the client joined
// over loopback to the scripted deposition on the test media server (its own
// process, `tell_mediaserver --meeting`), the transcript screen shown
// (offscreen, 1280x800), the server's transcript feed sending 30 finished
// lines a second with the live line between them, and two witnesses sending
// 320x240 video at 15 pictures a second (FLV files made by ffmpeg and looped
// by the server).
//
// Reports this process's CPU (the client alone) as a share of one core, the
// server's beside it, and this process's resident memory sampled every 10
// seconds: at the start of the measured time, in the middle, at the end and
// the highest. TELL_BENCH_SECONDS sets the measured time (600 unless set; 20
// for a smoke run), TELL_BENCH_LINES the feed's lines a second (30 unless set;
// 0 for the videos alone); each minute's figures are also written to stderr
// as they come. With TELL_BENCH_SHOT set to a folder, after the measured time
// the window as it stands on screen (its backing store) and as a fresh paint
// gives it are saved there ("shown.png", "fresh.png"), and whether the
// transcript's rows are the same in both is written to stderr.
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
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>
#include <cstdio>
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

// Waits until something listens at the port.
bool listening(int port)
{
    return QTest::qWaitFor([port] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        return probe.waitForConnected(200);
    }, 10000);
}

void DepositionLive(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("TELL_BENCH_SECONDS") ? std::max(10, qEnvironmentVariableIntValue("TELL_BENCH_SECONDS")) : 600;
    for (auto _ : state) {
        QTemporaryDir tmp;
        const QString walt = tmp.filePath(QStringLiteral("walt.flv"));
        const QString olga = tmp.filePath(QStringLiteral("olga.flv"));
        if (!makeVideo(walt, QStringLiteral("testsrc")) || !makeVideo(olga, QStringLiteral("testsrc2"))) {
            state.SkipWithError("ffmpeg could not make the videos");
            return;
        }
        const int perSecond = qEnvironmentVariableIsSet("TELL_BENCH_LINES") ? qEnvironmentVariableIntValue("TELL_BENCH_LINES") : 30;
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
        bench::Detached server;
        if (!server.start(QStringLiteral(TELL_BINARY_DIR "/testing/mediaserver/tell_mediaserver"),
                          {"-p", QString::number(port), "--meeting", out.fileName()})
            || !listening(port)) {
            state.SkipWithError("the media server did not start");
            return;
        }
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
        QTest::qWait(10000);
        const double cpu0 = bench::cpuSeconds();
        const double server0 = bench::processSeconds(server.pid);
        const qsizetype rows0 = rows->length();
        const qint64 wall0 = wall.elapsed();
        const quint64 frames0 = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown();
        QList<long> rss{bench::residentKb()};
        double cpuMid = 0;
        qint64 wallMid = 0;
        const int samples = seconds / 10;
        for (int i = 1; i <= samples; ++i) {
            QTest::qWait(std::max(0, int(qint64(i) * 10000 - (wall.elapsed() - wall0))));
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
        const double serverCpu = bench::processSeconds(server.pid) - server0;
        const double elapsed = double(wall.elapsed() - wall0) / 1000;
        const qsizetype shownRows = rows->length() - rows0;
        const quint64 frames = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown() - frames0;
        if (const QString shots = qEnvironmentVariable("TELL_BENCH_SHOT"); !shots.isEmpty()) {
            QWidget *window = f.app->window();
            const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            shown.save(shots + QStringLiteral("/shown.png"));
            fresh.save(shots + QStringLiteral("/fresh.png"));
            QWidget *port = screen->transcriptPane()->stenoCtrl->st_Main->viewport();
            const QRect at(port->mapTo(window, QPoint()), port->size());
            std::fprintf(stderr, "transcript rows on screen %s a fresh paint of them\n",
                         shown.copy(at) == fresh.copy(at) ? "are the same as" : "DIFFER from");
        }
        QTest::qWait(500);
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

        f.app->navigator()->popAll();
        f.app->o_MediaServer = nullptr;
        ep->disconnect();
        delete ep;
        rtmp::ConnectionSettings::defaults().remap.clear();
    }
}

} // namespace

BENCHMARK(DepositionLive)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return bench::runWidgetBenchmarks(argc, argv);
}
