// tell-stenohost: a realtime stream host on loopback for pointing the app at.
//   tell-stenohost [--port 8181] [--password P] [--header S1:0:7.1.19.0]
//                  [--tag "<CaseView>"] [--pause 50] SCRIPT
// SCRIPT holds one step a line (see StenoHost::parseScript). Each login and
// client information XML is printed as it arrives.
#include "StenoHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

// Exits with 2 for bad arguments or an unusable script and with 1 when the port cannot be opened.
// Otherwise it serves clients until the process is stopped, and each new accepted client gets the
// script from its start.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Realtime stream host on 127.0.0.1"));
    p.addHelpOption();
    p.addOption({QStringLiteral("port"), QStringLiteral("TCP port"), QStringLiteral("port"), QStringLiteral("8181")});
    p.addOption({QStringLiteral("password"), QStringLiteral("realtime password"), QStringLiteral("password")});
    p.addOption({QStringLiteral("header"), QStringLiteral("header text"), QStringLiteral("header"), QStringLiteral("SESS01:0:7.1.19.0")});
    p.addOption({QStringLiteral("tag"), QStringLiteral("protocol tag"), QStringLiteral("tag"), QStringLiteral("<CaseView>")});
    p.addOption({QStringLiteral("pause"), QStringLiteral("ms between chunks"), QStringLiteral("ms"), QStringLiteral("50")});
    p.addPositionalArgument(QStringLiteral("script"), QStringLiteral("script file"));
    p.process(app);
    // showHelp ends the process with code 2, so the code below can rely on exactly one script
    // path.
    if (p.positionalArguments().size() != 1) {
        p.showHelp(2);
    }
    QFile f(p.positionalArguments().first());
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tell-stenohost: cannot read %s\n", qPrintable(f.fileName()));
        return 2;
    }
    QString error;
    // A pause that is not a number becomes 0. File steps with a relative path are looked up from
    // the working directory, not from the script's folder.
    const auto script = testing::StenoHost::parseScript(QString::fromUtf8(f.readAll()), p.value(QStringLiteral("pause")).toInt(), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tell-stenohost: %s\n", qPrintable(error));
        return 2;
    }
    testing::StenoHost host;
    host.setPassword(p.value(QStringLiteral("password")).toUtf8());
    host.setHeader(p.value(QStringLiteral("header")).toLatin1(), p.value(QStringLiteral("tag")).toLatin1());
    host.setScript(script);
    if (!host.listen(quint16(p.value(QStringLiteral("port")).toUInt()))) {
        std::fprintf(stderr, "tell-stenohost: cannot listen on 127.0.0.1:%s\n", qPrintable(p.value(QStringLiteral("port"))));
        return 1;
    }
    // Prints the port actually bound, which with --port 0 is the one the system picked.
    std::printf("listening on 127.0.0.1:%u\n", host.port());
    // Output to a pipe is buffered in blocks, so without the flush a program waiting for this line
    // would not see it in time.
    std::fflush(stdout);
    // Connecting after listen loses nothing, as new clients are delivered only once exec runs the
    // event loop.
    QObject::connect(&host, &testing::StenoHost::loginChecked, [](bool ok) {
        std::printf("login %s\n", ok ? "accepted" : "refused");
        std::fflush(stdout);
    });
    QObject::connect(&host, &testing::StenoHost::clientXmlReceived, [](const QByteArray &xml) {
        std::printf("client information: %s\n", xml.constData());
        std::fflush(stdout);
    });
    QObject::connect(&host, &testing::StenoHost::finished, [] {
        std::printf("script played\n");
        std::fflush(stdout);
    });
    return app.exec();
}
