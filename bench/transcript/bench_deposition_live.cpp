// The deposition screen in a live deposition, in real time: the client joined
// over loopback to the scripted deposition on the test media server, the
// transcript screen shown (offscreen, 1280x800), a relay sending 30 finished
// lines a second with the live line between them, and two witnesses sending
// 320x240 video at 15 pictures a second (FLV files made by ffmpeg and looped
// by the server).
//
// Reports this process's CPU (client and the in-process server together) as a
// share of one core, and its resident memory sampled every 10 seconds: at the
// start of the measured time, in the middle, at the end and the highest.
// TELL_BENCH_SECONDS sets the measured time (600 unless set; 20 for a smoke
// run), TELL_BENCH_LINES the relay's lines a second (30 unless set; 0 for
// the videos alone); each minute's figures are also written to stderr as they come.
#include "../../tests/transcript/depo/DepositionJoin.h"
#include "../ProcessUsage.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "media/Video.h"
#include "rtmp/ConnectionSettings.h"
#include "transcript/depo/DepoScreens.h"
#include "transcript/depo/TranscriptHorizontal.h"
#include "transcript/depo/TranscriptSteno.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using brevaxis::views::TranscriptHorizontal;
using mediaserver::ScriptedMeeting;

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
// present, each sending one of the two files as an encoder stream.
QString fixtureWith(const QString &walt, const QString &olga)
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
                                "{\"object\": [[\"name\", \"d-3-encoder\"], [\"file\", \"%2\"]]}]}], [\"phoneBridge\", \"\"]")
                     .arg(walt, olga));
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
        QFile out(tmp.filePath(QStringLiteral("depo-live.json")));
        const QString json = fixtureWith(walt, olga);
        if (json.isEmpty() || !out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no fixture");
            return;
        }
        out.write(json.toUtf8());
        out.close();
        auto fixture = ScriptedMeeting::loadFixture(out.fileName());
        if (!fixture) {
            state.SkipWithError(qPrintable(fixture.error()));
            return;
        }
        mediaserver::MediaServer server;
        server.listen();
        ScriptedMeeting meeting(server.addApplication(QStringLiteral("depo")), *fixture, tmp.path());
        // The test server records every message it relays; that record is
        // the server's and is emptied each second so it does not count here.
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
        const auto video = [&](const char *id) { return ep->getIncomingVideo(QString::fromLatin1(id)); };
        if (!screen || !QTest::qWaitFor([&] {
                return video("d-2-encoder") && video("d-3-encoder") && video("d-2-encoder")->framesShown() > 0
                    && video("d-3-encoder")->framesShown() > 0;
            }, 20000)) {
            state.SkipWithError("the two videos did not show");
            return;
        }
        StenoLineModel *rows = screen->transcriptPane()->stenoCtrl->rows();

        // The relay: 30 finished lines a second, each one shown first as the
        // live line half typed, paced by the wall clock.
        QElapsedTimer wall;
        int sent = 0;
        const int perSecond = qEnvironmentVariableIsSet("TELL_BENCH_LINES") ? qEnvironmentVariableIntValue("TELL_BENCH_LINES") : 30;
        QTimer relay;
        QObject::connect(&relay, &QTimer::timeout, &relay, [&] {
            while (perSecond > 0 && qint64(sent) * 1000 / perSecond <= wall.elapsed()) {
                const QString text = lineText(sent);
                const int page = sent / 25 + 1;
                const int number = sent % 25 + 1;
                const QString time = QTime(10, 0).addMSecs(qint64(sent) * 1000 / perSecond).toString(QStringLiteral("hh:mm:ss"));
                meeting.setLiveLine(text.left(text.size() / 2), time, page, number);
                meeting.addLine(amf::Value::record({{"buffer", text},
                                                    {"linenum", number},
                                                    {"pagenum", page},
                                                    {"timestamp", time},
                                                    {"xtime", 1000 + sent}}));
                ++sent;
            }
        });
        wall.start();
        relay.start(10);
        // Ten seconds to settle, then the measured time.
        QTest::qWait(10000);
        const double cpu0 = bench::cpuSeconds();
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
                std::fprintf(stderr, "%4d s: cpu %.3f of a core, rss %ld kB, %d lines sent, %d rows\n", i * 10,
                             (bench::cpuSeconds() - cpu0) / (double(wall.elapsed() - wall0) / 1000), rss.last(), sent,
                             rows->length());
            }
        }
        relay.stop();
        const double cpu = bench::cpuSeconds() - cpu0;
        const double elapsed = double(wall.elapsed() - wall0) / 1000;
        const quint64 frames = video("d-2-encoder")->framesShown() + video("d-3-encoder")->framesShown() - frames0;
        QTest::qWait(500);
        state.SetIterationTime(cpu);
        state.counters["core_share"] = cpu / elapsed;
        state.counters["core_share_1st_half"] = wallMid > 0 ? cpuMid / (double(wallMid) / 1000) : 0;
        state.counters["lines_per_s"] = double(sent) / (double(wall.elapsed()) / 1000);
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
