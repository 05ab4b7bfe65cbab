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
#include "CredentialFixture.h"
#include "DepositionFixtures.h"
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "SkinFolder.h"
#include "SupportDesk.h"
#include "StandardMeetingPeers.h"
#include "TestGateway.h"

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
    testgateway::TestGateway gateway;
    testgateway::TestGateway dashboard;
    testpeer::FileStorageServer web;
    mediaserver::MediaServer media;
    if (const base::Status s = gateway.listenLoopback(); !s)
        return fail(QStringLiteral("gateway: ") + s.error());
    if (const base::Status s = dashboard.listenTls(*certificate); !s)
        return fail(QStringLiteral("dashboard: ") + s.error());
    if (!web.listen())
        return fail(QStringLiteral("web server: cannot listen"));
    if (!media.listen(0))
        return fail(QStringLiteral("media server: ") + media.errorString());

    testgateway::DepositionMeeting meeting;
    meeting.key = QStringLiteral("demo-key-4711");
    meeting.meetingId = 101;
    meeting.meetingName = QStringLiteral("Deposition of Walt Witness");
    meeting.inviteName = QStringLiteral("Dana Defense"); // the scripted deposition's host
    meeting.msPort = media.rtmpPort();
    testgateway::DepositionFixtures::scriptGateway(gateway, {meeting});
    testgateway::DepositionFixtures::scriptDashboard(dashboard, {meeting}, QStringLiteral("acme.example"));
    // The dashboard login "dana@example.com" / "demo": two invitations, the
    // newer one to this deposition.
    testgateway::CredentialFixture credentials(dashboard);
    auto invitation = [](const QString &name, const QString &when, const QString &key) {
        return amf::Value::record({{"Meet_Name", name}, {"Meet_ScheduledDateTime", when}, {"Invite_ClientKey", key},
                                   {"shared", true}, {"submitted", false}, {"DCG_ID", 0.0},
                                   {"Acc_AccountName", "Acme Reporting"}, {"Acc_Domain", "acme.example"},
                                   {"Case_Name", "Smith v. Jones"}, {"Meet_DepoWitness", "Walt Witness"}});
    };
    credentials.addAccount(QStringLiteral("dana@example.com"),
                           {QStringLiteral("demo"), false,
                            {invitation(meeting.meetingName, QStringLiteral("2026-12-28 14:00:00"), meeting.key),
                             invitation(QStringLiteral("Earlier deposition"), QStringLiteral("2026-11-02 09:30:00"), QStringLiteral("old-key"))},
                            {}});
    testpeer::SkinFolder::add(web, QStringLiteral("/skins/acme/"));
    const QByteArray gatewayAddress = gateway.address().toUtf8();
    web.addHandler(QStringLiteral("/getamf.php"),
                   [gatewayAddress](const QHttpServerRequest &) { return QHttpServerResponse("text/plain", gatewayAddress); });

    const QString fixturePath = cli.isSet(fixture) ? cli.value(fixture) : QStringLiteral(TELL_MEETING_FIXTURES "/deposition-demo.json");
    const auto script = mediaserver::ScriptedMeeting::loadFixture(fixturePath);
    if (!script)
        return fail(script.error());
    const QString appPath = QStringLiteral("%1/%2").arg(meeting.msApplication).arg(meeting.meetingId);
    mediaserver::ScriptedMeeting scripted(media.addApplication(appPath), *script, QFileInfo(fixturePath).absolutePath());
    printMeeting(scripted, &app);
    std::unique_ptr<mediaserver::SupportDesk> desk;
    std::vector<clk::Timer> offers;
    if (cli.isSet(techHelp)) {
        bool ok = false;
        const int seconds = cli.value(techHelp).toInt(&ok);
        if (!ok || seconds < 0) {
            std::fprintf(stderr, "tell-demopeers: --tech-help wants a number of seconds, got \"%s\"\n", qPrintable(cli.value(techHelp)));
            return 2;
        }
        desk = std::make_unique<mediaserver::SupportDesk>(media.addApplication(QStringLiteral("support")),
                                                          media.url(QStringLiteral("rtmp"), QStringLiteral("support")));
        desk->setGreeting(QStringLiteral("Hello, this is technical support. Can you hear the witness clearly?"));
        scripted.setTechSupport([d = desk.get()](const amf::Value &request) { return d->vouches(request); });
        QObject::connect(&scripted, &mediaserver::ScriptedMeeting::joined, &app, [&, seconds](const QString &userId) {
            offers.push_back(clk::Clock::instance().singleShot(seconds * 1000, [&, userId] {
                desk->beginHelp(scripted.application(), userId);
            }, desk.get()));
        });
        QObject::connect(desk.get(), &mediaserver::SupportDesk::noted, &app, [](const QString &line) {
            std::printf("support: %s\n", qPrintable(line));
            std::fflush(stdout);
        });
    }

    QString failed;
    if (!writeHome(QDir(cli.value(home)), *certificate,
                   QStringLiteral("acme.example=%1,dashboard.tellarion.com=%2").arg(web.baseUrl().authority(), dashboard.domain()), &failed))
        return fail(QStringLiteral("cannot write %1").arg(failed));
    printCalls(gateway, &app);
    std::printf("media rtmp://127.0.0.1:%d/%s\n", int(media.rtmpPort()), qPrintable(appPath));
    std::printf("link tellarion:acme.example/depo/key=%s\n", qPrintable(meeting.key));
    std::fflush(stdout);
    return app.exec();
}
