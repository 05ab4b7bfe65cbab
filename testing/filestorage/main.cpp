// Runs the file-storage test peer as a command:
//   tell_filestorage_server --root DIR [--port N]
//   tell_filestorage_server --service [--port N] [--status-port N] [--ca-out FILE]
//                           [--dskey KEY] [--file PATH]...
#include "FileStorageServer.h"
#include "FileStorageService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

// Runs one of two servers until the event loop ends: the HTTPS service when --service is given,
// otherwise the plain folder server. Both print their address on stdout once they listen and then
// log activity there. Startup failures go to stderr with exit code 1.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves a folder over HTTP on 127.0.0.1 (skin files), or the file-storage service over HTTPS."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("root"), QStringLiteral("Folder to serve."), QStringLiteral("dir"), QStringLiteral(".")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port (0 picks one)."), QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("service"), QStringLiteral("Run the file-storage service (HTTPS, test authority).")});
    parser.addOption({QStringLiteral("status-port"), QStringLiteral("Plain port of livestat.php (0 picks one)."), QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("ca-out"), QStringLiteral("Write the test authority (PEM) here."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("dskey"), QStringLiteral("Deposition key the keyed actions must carry."), QStringLiteral("key")});
    parser.addOption({QStringLiteral("file"), QStringLiteral("A file to hold from the start (a PDF is split)."), QStringLiteral("path")});
    parser.process(app);

    bool okPort = false, okStatus = false;
    // Read as a wide number so the range can be checked before narrowing to quint16; 70000 would
    // otherwise turn into port 4464.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&okPort);
    const uint statusPort = parser.value(QStringLiteral("status-port")).toUInt(&okStatus);
    if (parser.isSet(QStringLiteral("service"))) {
        auto cert = testcert::TestCertificate::make();
        // Both ports are checked here because the service opens two listeners; the folder server
        // further down looks at --port alone.
        if (!cert || !okPort || !okStatus || port > 65535 || statusPort > 65535) {
            QTextStream(stderr) << "bad options or no certificate\n";
            return 1;
        }
        static testpeer::FileStorageService service;
        // Listening comes before any output, since with port 0 the real port numbers are known
        // afterwards.
        if (const auto listened = service.listen(*cert, quint16(port), quint16(statusPort)); !listened) {
            QTextStream(stderr) << listened.error() << "\n";
            return 1;
        }
        // Written before the address line is printed, so a script that waits for that line can
        // then look for the authority file.
        if (parser.isSet(QStringLiteral("ca-out")))
            cert->writeAuthority(parser.value(QStringLiteral("ca-out")));
        // Without --dskey this passes an empty key, which lets keyed actions carry any key.
        service.setDepositionKey(parser.value(QStringLiteral("dskey")));
        QTextStream out(stdout);
        for (const QString &path : parser.values(QStringLiteral("file"))) {
            QFile f(path);
            // The printed id is what requests use to name the file. A path that cannot be opened
            // gets no line.
            if (f.open(QIODevice::ReadOnly))
                out << "file " << service.addFile(QFileInfo(path).fileName(), f.readAll()) << " " << path << "\n";
        }
        // The flush also pushes out the file lines above, so a reader on a pipe gets the ids first
        // and then the address. The later handlers use streams of their own on stdout, so nothing
        // may remain buffered in this one.
        out << service.baseUrl() << " status-port " << service.statusPort() << "\n" << Qt::flush;
        QObject::connect(&service, &testpeer::FileStorageService::splitProgress, [](qint64 id, int percent) {
            QTextStream(stdout) << "split " << id << " " << percent << "\n" << Qt::flush;
        });
        return app.exec();
    }

    testpeer::FileStorageServer server;
    server.setRoot(parser.value(QStringLiteral("root")));
    // The order of the tests matters: a port that failed to parse or is out of range never reaches
    // listen().
    if (!okPort || port > 65535 || !server.listen(quint16(port))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(QStringLiteral("port")) << "\n";
        return 1;
    }
    // Prints the address actually in use, which a caller needs when port 0 picked one.
    QTextStream(stdout) << server.baseUrl().toString() << "\n" << Qt::flush;
    QObject::connect(&server, &testpeer::FileStorageServer::requestServed, [](const QString &path, int status) {
        QTextStream(stdout) << status << " " << path << "\n" << Qt::flush;
    });
    return app.exec();
}
