// tell_mediaserver: the test media server as a command, for pointing the app,
// rtmpprobe or ffmpeg at it. Prints the ports, then (with --verbose) every
// entry of the traffic record. With --tls-port and --ca-out, writes the TLS
// authority to trust (rtmpprobe --ca FILE). Exit status: 1 when it cannot
// listen or write, 2 for bad options. With --commands, reads commands from
// its standard input, one a line ("feed pause", "feed resume").
#include "CommandInput.h"
#include "MediaServer.h"
#include "OnDemandStreams.h"
#include "ScriptedMeeting.h"
#include "SupportDesk.h"
#include "TranscriptFeed.h"
#include "base/CommandHelp.h"
#include "TestCertificate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

using namespace mediaserver;

namespace {
int badOption(const QString &what)
{
    std::fprintf(stderr, "tell_mediaserver: %s (see tell_mediaserver --help)\n", qPrintable(what));
    return 2;
}

// Zero passes, as it asks for any free port. A text such as 70000 parses as a number but is
// refused here, so the toUShort() calls further down cannot fail on a checked value.
bool isPort(const QString &text)
{
    bool ok = false;
    const uint n = text.toUInt(&ok);
    return ok && n <= 65535;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Scripted RTMP media server for tests."));
    p.addHelpOption();
    const QCommandLineOption port({"p", "port"}, "RTMP/RTMPE port (0: any free one).", "port", "1935");
    const QCommandLineOption tunnel("tunnel-port", "RTMPT port; none when absent.", "port");
    const QCommandLineOption tls("tls-port", "RTMPS port with a fresh test certificate; none when absent.", "port");
    const QCommandLineOption caOut("ca-out", "Write the authority of the rtmps certificate (PEM) here; needs --tls-port.", "file");
    const QCommandLineOption apps("app", "An application path (repeatable; default \"live\").", "path");
    const QCommandLineOption reject("reject", "Reject every connect with this message.", "message");
    const QCommandLineOption answer("answer", "Answer calls of NAME with the text VALUE.", "name=value");
    const QCommandLineOption meeting("meeting", "Run the scripted meeting of this fixture file at its \"application\" path "
                                                "(default \"meeting\"), beside the plain applications.", "fixture");
    const QCommandLineOption support("support", "A tech-support desk with a scripted technician at this path; with --meeting, "
                                                "every participant who joins is offered help 2 s later.", "path");
    const QCommandLineOption verbose({"v", "verbose"}, "Print the traffic record as it grows.");
    const QCommandLineOption vodFolder("vod", "Serve the files of this folder as recorded streams on demand at the application "
                                              "\"vod\" (\"mp3:folder/song\" plays folder/song.mp3, \"clip\" clip.flv).", "folder");
    const QCommandLineOption commands("commands", "Read commands from standard input, one a line: \"feed pause\" holds the "
                                                  "meeting's transcript feed, \"feed resume\" goes on with it.");
    p.addOptions({port, tunnel, tls, caOut, apps, reject, answer, meeting, support, vodFolder, commands, verbose});
    // parse() leaves errors and help to the code below. process() would itself end the program
    // with status 1 on a bad option, where this command promises 2.
    if (!p.parse(app.arguments()))
        return badOption(p.errorText());
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(base::commandHelp(p, QStringLiteral("tell_mediaserver"))), stdout);
        return 0;
    }
    if (!p.positionalArguments().isEmpty())
        return badOption(QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().first()));
    // Only options that were given are checked. The last name is the long one, so a bad -p is
    // reported as --port.
    for (const QCommandLineOption &o : {port, tunnel, tls}) {
        if (p.isSet(o) && !isPort(p.value(o)))
            return badOption(QStringLiteral("--%1 wants a port number, got \"%2\"").arg(o.names().constLast(), p.value(o)));
    }
    if (p.isSet(caOut) && !p.isSet(tls))
        return badOption(QStringLiteral("--ca-out needs --tls-port (there is no certificate without it)"));
    // An empty value is allowed: "name=" passes, while "=text" and "name" are refused before any
    // server is set up.
    for (const QString &spec : p.values(answer)) {
        if (spec.section(QLatin1Char('='), 0, 0).isEmpty() || !spec.contains(QLatin1Char('=')))
            return badOption(QStringLiteral("--answer wants name=value, got \"%1\"").arg(spec));
    }

    // Declared before the server and all that is connected to it, because their handlers write
    // through a reference to this stream.
    QTextStream out(stdout);
    MediaServer server;
    QStringList paths = p.values(apps);
    if (paths.isEmpty())
        paths << QStringLiteral("live");
    // --reject and --answer reach the plain applications only. The meeting, the recorded streams
    // and the support desk are added later without them.
    for (const QString &path : paths) {
        ServerApplication &a = server.addApplication(path);
        if (p.isSet(reject))
            a.rejectConnects(p.value(reject));
        // Only the first equals sign splits: "sum=a=b" answers calls of sum with "a=b".
        for (const QString &spec : p.values(answer))
            a.answer(spec.section(QLatin1Char('='), 0, 0), amf::Value(spec.section(QLatin1Char('='), 1)));
    }
    // Stands after `server` so that it is destroyed first, as the meeting is built on an
    // application that the server returned. The recorded streams and the support desk follow the
    // same order.
    std::unique_ptr<ScriptedMeeting> scripted;
    if (p.isSet(meeting)) {
        // A fixture that cannot be loaded ends the run before a port is opened.
        auto fixture = ScriptedMeeting::loadFixture(p.value(meeting));
        if (!fixture) {
            QTextStream(stderr) << fixture.error() << Qt::endl;
            return 1;
        }
        QString path = (*fixture)[u"application"].toString();
        if (path.isEmpty())
            path = QStringLiteral("meeting");
        // The last argument is the folder that holds the fixture file, made absolute and without
        // the file's name.
        scripted = std::make_unique<ScriptedMeeting>(server.addApplication(path), *fixture,
                                                     QFileInfo(p.value(meeting)).absolutePath());
        QObject::connect(scripted.get(), &ScriptedMeeting::noted, &server,
                         [&out](const QString &line) { out << "meeting: " << line << Qt::endl; });
        out << "meeting " << path << Qt::endl;
    }
    if (!server.listen(p.value(port).toUShort())) {
        QTextStream(stderr) << server.errorString() << Qt::endl;
        return 1;
    }
    // The port is read back from the server, since with 0 the number is known only once it
    // listens. Qt::endl flushes, so a program reading through a pipe gets each line at once.
    out << "rtmp " << server.rtmpPort() << Qt::endl;
    std::unique_ptr<OnDemandStreams> vod;
    if (p.isSet(vodFolder)) {
        vod = std::make_unique<OnDemandStreams>(server.addApplication(QStringLiteral("vod")), p.value(vodFolder));
        out << "vod " << QFileInfo(p.value(vodFolder)).absoluteFilePath() << Qt::endl;
    }
    std::unique_ptr<SupportDesk> desk;
    // One timer is kept for each join, so that it outlives the handler that started it. The list
    // is declared after `desk` and is therefore destroyed before it.
    std::vector<clk::Timer> offers; // the help offers on their way
    if (p.isSet(support)) {
        const QString path = p.value(support);
        desk = std::make_unique<SupportDesk>(server.addApplication(path), server.url(QStringLiteral("rtmp"), path));
        desk->setGreeting(QStringLiteral("Hello, this is technical support. How can I help?"));
        QObject::connect(desk.get(), &SupportDesk::noted, &server, [&out](const QString &line) { out << "support: " << line << Qt::endl; });
        if (scripted) {
            scripted->setTechSupport([d = desk.get()](const amf::Value &request) { return d->vouches(request); });
            QObject::connect(scripted.get(), &ScriptedMeeting::joined, &server, [&](const QString &userId) {
                // userId is copied, because the signal's argument may be gone when the 2 s are
                // over. The rest is taken by reference, which holds as long as main() stays in
                // app.exec().
                offers.push_back(clk::Clock::instance().singleShot(2000, [&, userId] {
                    desk->beginHelp(scripted->application(), userId);
                }, desk.get()));
            });
        }
        out << "support " << path << Qt::endl;
    }
    if (p.isSet(tunnel)) {
        // A failed extra port ends the run with status 1 although the main port already listens,
        // so a server that goes on running has every port it was asked for.
        if (!server.listenTunnel(p.value(tunnel).toUShort())) {
            QTextStream(stderr) << server.errorString() << Qt::endl;
            return 1;
        }
        out << "rtmpt " << server.tunnelPort() << Qt::endl;
    }
    if (p.isSet(tls)) {
        const auto cert = testcert::TestCertificate::make();
        if (!cert) {
            QTextStream(stderr) << "TLS port: " << cert.error() << Qt::endl;
            return 1;
        }
        if (!server.listenTls(cert->server, cert->serverKey, p.value(tls).toUShort())) {
            QTextStream(stderr) << "TLS port: " << server.errorString() << Qt::endl;
            return 1;
        }
        // The port is opened first, so a failed listen leaves an existing file alone. The "rtmps"
        // line comes after the writing, so a caller that waits for it can read the file right
        // away.
        if (p.isSet(caOut)) {
            const base::Status written = cert->writeAuthority(p.value(caOut));
            if (!written) {
                QTextStream(stderr) << "tell_mediaserver: " << written.error() << Qt::endl;
                return 1;
            }
        }
        out << "rtmps " << server.tlsPort() << Qt::endl;
    }
    std::unique_ptr<CommandInput> input;
    if (p.isSet(commands)) {
        input = std::make_unique<CommandInput>(0);
        // The feed is looked up for each command. Without --meeting there is none, which is
        // answered as an error. A command must match the whole line, and empty lines get no
        // answer.
        QObject::connect(input.get(), &CommandInput::command, &server, [&](const QString &line) {
            TranscriptFeed *feed = scripted ? scripted->transcriptFeed() : nullptr;
            if (line.isEmpty())
                return;
            const bool pause = line == QLatin1String("feed pause");
            if (pause || line == QLatin1String("feed resume")) {
                if (!feed) {
                    out << "error: no transcript feed" << Qt::endl;
                    return;
                }
                // Both calls may be repeated: pausing a held feed or resuming a running one
                // changes nothing, and the answer tells the state that results.
                pause ? feed->pause() : feed->resume();
                out << (feed->paused() ? "feed paused" : "feed resumed") << Qt::endl;
                return;
            }
            out << "error: unknown command \"" << line << "\"" << Qt::endl;
        });
    }
    // Connected last, so entries recorded while the server was being set up are not printed.
    if (p.isSet(verbose)) {
        QObject::connect(&server.record(), &TrafficRecord::added, &server,
                         [&out](const TrafficEntry &e) { out << e.toString() << Qt::endl; });
    }
    return app.exec();
}
