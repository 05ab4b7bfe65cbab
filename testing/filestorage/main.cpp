// Runs the file-storage test peer as a command:
//   tell_filestorage_server --root DIR [--port N]
#include "FileStorageServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves a folder over HTTP on 127.0.0.1 (skin files, file storage)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("root"), QStringLiteral("Folder to serve."), QStringLiteral("dir"), QStringLiteral(".")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port (0 picks one)."), QStringLiteral("port"), QStringLiteral("0")});
    parser.process(app);

    testpeer::FileStorageServer server;
    server.setRoot(parser.value(QStringLiteral("root")));
    bool okPort = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&okPort);
    if (!okPort || port > 65535 || !server.listen(quint16(port))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(QStringLiteral("port")) << "\n";
        return 1;
    }
    QTextStream(stdout) << server.baseUrl().toString() << "\n" << Qt::flush;
    QObject::connect(&server, &testpeer::FileStorageServer::requestServed, [](const QString &path, int status) {
        QTextStream(stdout) << status << " " << path << "\n" << Qt::flush;
    });
    return app.exec();
}
