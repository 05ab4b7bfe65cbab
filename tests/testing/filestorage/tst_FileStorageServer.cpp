/*
 * Tests a small HTTP file server, first inside the test process and then as a command. Before each
 * test, and each data row, `init` fills a folder, puts a secret in a second folder outside it, and
 * starts a new server with the folder as root plus two table entries and one script handler. The
 * lookups go through `get`, while the refusals write raw requests to a socket. The in-process
 * server answers on the test's own thread, so waiting for a reply has to keep the event loop
 * running. The last test starts its own server process on the same folder and reads the address
 * and the request log from its output.
 */
#include "FileStorageServer.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using testpeer::FileStorageServer;

class tst_FileStorageServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void lookups_data();
    void lookups();
    void refusesPathsOutsideTheFolder_data();
    void refusesPathsOutsideTheFolder();
    void runsAsACommand();

private:
    struct Answer {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };
    Answer get(const QString &path);

    // The test object lives through the whole run, so both folders are shared by all tests and
    // rows, while `m_server` is replaced in `init` and starts with an empty request log.
    QTemporaryDir m_dir;
    QTemporaryDir m_outside;
    std::unique_ptr<FileStorageServer> m_server;
    QNetworkAccessManager m_net;
};

static void writeFile(const QString &path, const QByteArray &body)
{
    QFile f(path);
    // A failed QVERIFY returns from this helper alone: the failure is recorded, but `init` carries
    // on. The file is flushed and closed when `f` goes out of scope, before a server reads it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(body);
}

void tst_FileStorageServer::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("skins/acme"));
    writeFile(m_dir.filePath(QStringLiteral("skins/acme/customSkin.css")), ".menuBar { color: 0x112233,0x445566; }");
    writeFile(m_outside.filePath(QStringLiteral("secret.txt")), "secret");
    // From the second run on the link already exists, so this call fails and changes nothing. Its
    // result is therefore not checked.
    QFile::link(m_outside.path(), m_dir.filePath(QStringLiteral("escape")));
    m_server = std::make_unique<FileStorageServer>();
    m_server->setRoot(m_dir.path());
    m_server->addFile(QStringLiteral("/table/customSkin.xml"), "<elements/>");
    // The same path also exists in the folder with another body, so the answer tells which of the
    // two sources was used.
    m_server->addFile(QStringLiteral("/skins/acme/customSkin.css"), "from the table");
    m_server->addHandler(QStringLiteral("/nstorage/echo.php"), [](const QHttpServerRequest &r) {
        return QHttpServerResponse("text/plain", r.url().query().toUtf8());
    });
    QVERIFY(m_server->listen());
    QVERIFY(m_server->port() != 0);
}

tst_FileStorageServer::Answer tst_FileStorageServer::get(const QString &path)
{
    QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(m_server->url(path))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    // The wait runs the event loop, which the server needs in order to answer. On a timeout the
    // default Answer has status 0, which matches no row and so fails the status check.
    if (!done.wait(5000))
        return {};
    Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
             reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
    reply->deleteLater();
    return a;
}

void tst_FileStorageServer::lookups_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    // The table's body is expected although the folder holds this file too: a table entry goes
    // before the folder. The type follows from the `.css` ending.
    QTest::addRow("a folder file is served with its type") << "/skins/acme/customSkin.css" << 200
                                                           << QByteArray("from the table") << QByteArray("text/css");
    QTest::addRow("a table entry is served") << "/table/customSkin.xml" << 200 << QByteArray("<elements/>")
                                             << QByteArray("application/xml");
    QTest::addRow("a handler answers its script") << "/nstorage/echo.php?a=1&b=2" << 200 << QByteArray("a=1&b=2")
                                                  << QByteArray("text/plain");
    QTest::addRow("a missing file is 404") << "/skins/acme/appCenter.png" << 404 << QByteArray() << QByteArray();
    QTest::addRow("a folder is not a file") << "/skins/acme" << 404 << QByteArray() << QByteArray();
}

void tst_FileStorageServer::lookups()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    const Answer a = get(path);
    QCOMPARE(a.status, status);
    if (status == 200) {
        QCOMPARE(a.body, body);
        // A prefix is enough, so a type with a parameter, such as `text/css; charset=utf-8`,
        // passes too.
        QVERIFY2(a.contentType.startsWith(type), a.contentType.constData());
    }
    // The log keeps the path as it was asked for, with its query (`/nstorage/echo.php?a=1&b=2`),
    // and has an entry for the 404 rows as well.
    QCOMPARE(m_server->requests().last(), path);
}

void tst_FileStorageServer::refusesPathsOutsideTheFolder_data()
{
    QTest::addColumn<QByteArray>("target");
    // Both temporary folders lie side by side, so the path leads to a real file: `/skins/..` is
    // back at the root, the next `..` is its parent, and there the outside folder is found by
    // name. A 404 for a file that does not exist would prove nothing.
    QTest::addRow("dot-dot segments") << QByteArray("/skins/../../") + QFileInfo(m_outside.path()).fileName().toUtf8()
                                             + "/secret.txt";
    QTest::addRow("encoded dot-dot") << QByteArray("/%2e%2e/") + QFileInfo(m_outside.path()).fileName().toUtf8()
                                            + "/secret.txt";
    // This path has no dots to catch. It leaves the root only once the link is resolved.
    QTest::addRow("a link that leads out") << QByteArray("/escape/secret.txt");
}

void tst_FileStorageServer::refusesPathsOutsideTheFolder()
{
    // A raw request, so that no client normalises the path first.
    QFETCH(QByteArray, target);
    // The server runs on this thread, so wait through the event loop.
    QTcpSocket socket;
    QByteArray answer;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    // Blocking here is fine, since the system completes the connection for a listening socket
    // before the server accepts it. The answer itself needs the event loop.
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(answer.contains("\r\n\r\n"), 5000);
    QVERIFY2(answer.startsWith("HTTP/1.1 4"), answer.constData());
    // A plain search for `secret` would also hit an error text that repeats `secret.txt` from the
    // path, so the body is looked for at a line end or at the end of the answer.
    QVERIFY(!answer.contains("secret\r") && !answer.endsWith("secret"));
}

void tst_FileStorageServer::runsAsACommand()
{
    QProcess peer;
    peer.start(QStringLiteral(TELL_FILESTORAGE_SERVER), {QStringLiteral("--root"), m_dir.path()});
    QVERIFY(peer.waitForStarted());
    // The first output line is the server's base URL, and waiting for a whole line keeps
    // `readLine` from returning half an address.
    QTRY_VERIFY_WITH_TIMEOUT(peer.canReadLine(), 5000);
    const QUrl base(QString::fromUtf8(peer.readLine().trimmed()));
    QCOMPARE(base.host(), QStringLiteral("127.0.0.1"));
    QNetworkReply *reply = m_net.get(QNetworkRequest(base.resolved(QUrl(QStringLiteral("/skins/acme/customSkin.css")))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(5000));
    // This process has no table entries, so the same path now gives the folder's file, unlike in
    // the lookups above.
    QCOMPARE(reply->readAll(), QByteArray(".menuBar { color: 0x112233,0x445566; }"));
    QTRY_VERIFY_WITH_TIMEOUT(peer.canReadLine(), 5000);
    QCOMPARE(peer.readLine().trimmed(), QByteArray("200 /skins/acme/customSkin.css"));
    reply->deleteLater();
    peer.terminate();
    QVERIFY(peer.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(tst_FileStorageServer)
#include "tst_FileStorageServer.moc"
