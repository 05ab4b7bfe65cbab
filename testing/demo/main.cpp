// tell-demopeers: every peer a deposition needs, in one process on loopback,
// for trying the app by hand (scripts/demo runs it):
//
//   tell-demopeers --home DIR [--meeting deposition|standard] [--fixture FILE] [--tech-help S]
//
// With "--meeting standard" the peers are those of a standard meeting instead
// (StandardMeetingPeers: the data server's search, the account's gateway and
// web server, the scripted standard meeting of FILE, by default the demo
// meeting with its scripted events).
//
// The account's gateway (plain HTTP), the dashboard's gateway (HTTPS with a
// throw-away authority), the account's web server (gateway lookup and skin
// folder) and the media server running the scripted deposition of FILE
// (default: the demo deposition, whose witness publishes video and audio
// from a recorded file and whose reporter writes lines). It writes the
// authority and the app's settings under DIR (DIR/config/Tellarion) and then
// prints "link <launch link>". With "--tech-help S" a tech-support desk runs
// beside the deposition ("support"), and S seconds after a participant joins
// its scripted technician offers help and greets the participant who accepts.
// Exit status: 1 when a peer cannot start or a
// file cannot be written, 2 for bad options.
#include "DepositionMeetingPeers.h"
#include "SupportDesk.h"
#include "StandardMeetingPeers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace {
int fail(const QString &why)
{
    std::fprintf(stderr, "tell-demopeers: %s\n", qPrintable(why));
    return 1;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// The authority and the app's settings under `home`.
bool writeHome(const QDir &dir, const testcert::TestCertificate &certificate, const QString &hostMap, QString *failed)
{
    const QString caFile = dir.absoluteFilePath(QStringLiteral("ca.pem"));
    if (!dir.mkpath(QStringLiteral("config/Tellarion")) || !writeFile(caFile, certificate.authority.toPem())) {
        *failed = caFile;
        return false;
    }
    const QString settings = QStringLiteral("[webservice]\nhostMap=\"%1\"\n[remoting]\ncaFile=%2\n").arg(hostMap, caFile);
    const QString conf = dir.absoluteFilePath(QStringLiteral("config/Tellarion/Tellarion.conf"));
    if (!writeFile(conf, settings.toUtf8())) {
        *failed = conf;
        return false;
    }
    return true;
}

void printCalls(testgateway::TestGateway &gateway, QObject *context)
{
    QObject::connect(&gateway, &testgateway::TestGateway::called, context, [](const testgateway::RecordedCall &call) {
        std::printf("call %s\n", qPrintable(call.toString()));
        std::fflush(stdout);
    });
}

void printMeeting(mediaserver::ScriptedMeeting &meeting, QObject *context)
{
    QObject::connect(&meeting, &mediaserver::ScriptedMeeting::noted, context, [](const QString &line) {
        std::printf("meeting: %s\n", qPrintable(line));
        std::fflush(stdout);
    });
}

int runStandard(QCoreApplication &app, const QDir &home, const QString &fixturePath, bool registration)
{
    const auto certificate = testcert::TestCertificate::make();
    if (!certificate)
        return fail(certificate.error());
    const auto script = mediaserver::ScriptedMeeting::loadFixture(fixturePath);
    if (!script)
        return fail(script.error());
    demopeers::StandardMeetingPeers peers;
    if (registration)
        peers.meeting.security = QStringLiteral("reg");
    if (const base::Status s = peers.start(*certificate, *script, QFileInfo(fixturePath).absolutePath()); !s)
        return fail(s.error());
    printMeeting(*peers.scripted, &app);
    QString failed;
    if (!writeHome(home, *certificate, peers.hostMap(), &failed))
        return fail(QStringLiteral("cannot write %1").arg(failed));
    printCalls(peers.gateway, &app);
    printCalls(peers.dataServer, &app);
    std::printf("media %s\n", qPrintable(peers.mediaAddress()));
    std::printf("link %s\n", qPrintable(peers.link()));
    std::fflush(stdout);
    return app.exec();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The deposition's test peers in one process, for a demo on one machine."));
    cli.addHelpOption();
    const QCommandLineOption home(QStringLiteral("home"), QStringLiteral("Folder for the authority and the app's settings."), QStringLiteral("dir"));
    const QCommandLineOption meetingKind(QStringLiteral("meeting"), QStringLiteral("deposition (default), standard, or registration (a standard meeting for registered guests)."),
                                         QStringLiteral("kind"),
                                         QStringLiteral("deposition"));
    const QCommandLineOption fixture(QStringLiteral("fixture"), QStringLiteral("Scripted meeting (media-server fixture)."), QStringLiteral("file"));
    const QCommandLineOption techHelp(QStringLiteral("tech-help"),
                                      QStringLiteral("Offer tech support S seconds after a participant joins the deposition."),
                                      QStringLiteral("seconds"));
    cli.addOptions({home, meetingKind, fixture, techHelp});
    if (!cli.parse(app.arguments())) {
        std::fprintf(stderr, "tell-demopeers: %s\n", qPrintable(cli.errorText()));
        return 2;
    }
    if (cli.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(cli.helpText()), stdout);
        return 0;
    }
    if (!cli.isSet(home) || !cli.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "tell-demopeers: wants --home DIR and no other argument\n");
        return 2;
    }
    const QString kind = cli.value(meetingKind);
    if (kind != u"deposition" && kind != u"standard" && kind != u"registration") {
        std::fprintf(stderr, "tell-demopeers: --meeting wants deposition, standard or registration, got \"%s\"\n", qPrintable(kind));
        return 2;
    }
    if (kind != u"deposition")
        return runStandard(app, QDir(cli.value(home)),
                           cli.isSet(fixture) ? cli.value(fixture) : QStringLiteral(TELL_MEETING_FIXTURES "/standard-demo.json"),
                           kind == u"registration");

    const auto certificate = testcert::TestCertificate::make();
    if (!certificate)
        return fail(certificate.error());
    const QString fixturePath = cli.isSet(fixture) ? cli.value(fixture) : QStringLiteral(TELL_MEETING_FIXTURES "/deposition-demo.json");
    const auto script = mediaserver::ScriptedMeeting::loadFixture(fixturePath);
    if (!script)
        return fail(script.error());
    demopeers::DepositionMeetingPeers peers;
    if (const base::Status s = peers.start(*certificate, *script, QFileInfo(fixturePath).absolutePath()); !s)
        return fail(s.error());
    printMeeting(*peers.scripted, &app);
    std::unique_ptr<mediaserver::SupportDesk> desk;
    std::vector<clk::Timer> offers;
    if (cli.isSet(techHelp)) {
        bool ok = false;
        const int seconds = cli.value(techHelp).toInt(&ok);
        if (!ok || seconds < 0) {
            std::fprintf(stderr, "tell-demopeers: --tech-help wants a number of seconds, got \"%s\"\n", qPrintable(cli.value(techHelp)));
            return 2;
        }
        desk = std::make_unique<mediaserver::SupportDesk>(peers.media.addApplication(QStringLiteral("support")),
                                                          peers.media.url(QStringLiteral("rtmp"), QStringLiteral("support")));
        desk->setGreeting(QStringLiteral("Hello, this is technical support. Can you hear the witness clearly?"));
        peers.scripted->setTechSupport([d = desk.get()](const amf::Value &request) { return d->vouches(request); });
        QObject::connect(peers.scripted.get(), &mediaserver::ScriptedMeeting::joined, &app, [&, seconds](const QString &userId) {
            offers.push_back(clk::Clock::instance().singleShot(seconds * 1000, [&, userId] {
                desk->beginHelp(peers.scripted->application(), userId);
            }, desk.get()));
        });
        QObject::connect(desk.get(), &mediaserver::SupportDesk::noted, &app, [](const QString &line) {
            std::printf("support: %s\n", qPrintable(line));
            std::fflush(stdout);
        });
    }

    QString failed;
    if (!writeHome(QDir(cli.value(home)), *certificate, peers.hostMap(), &failed))
        return fail(QStringLiteral("cannot write %1").arg(failed));
    printCalls(peers.gateway, &app);
    std::printf("media %s\n", qPrintable(peers.mediaAddress()));
    std::printf("link %s\n", qPrintable(peers.link()));
    std::fflush(stdout);
    return app.exec();
}
