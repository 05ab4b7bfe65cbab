// Also runs as a second start of the app: with "--second-start SERVER LINK"
// it hands LINK over and exits 0 once the running instance took it.
#include "device/LaunchLinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using dev::LaunchLinks;

namespace {
// Takes 12 hex digits of a random UUID, so that tests and parallel runs do not meet on the same
// socket.
QString uniqueName()
{
    return QStringLiteral("tell-test-links-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}
} // namespace

class tst_LaunchLinks : public QObject {
    Q_OBJECT
private slots:
    void linkFromArguments_data();
    void linkFromArguments();
    void firstStartDeliversItsOwnLink();
    void secondStartHandsItsLinkOver();
    void staleSocketIsReplaced();
    void overlongOrForeignMessagesAreDropped_data();
    void overlongOrForeignMessagesAreDropped();
    void desktopEntryRegistersTheScheme();
};

void tst_LaunchLinks::linkFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    // The link is found after other options, so its position among the arguments does not matter.
    QTest::addRow("the link argument") << QStringList{"app", "-style", "tellarion:acme/Join/k=1"} << "tellarion:acme/Join/k=1";
    // The scheme is matched without regard to case, but the link is returned as it was typed.
    QTest::addRow("the scheme in capitals") << QStringList{"app", "TELLARION:acme/x/y"} << "TELLARION:acme/x/y";
    QTest::addRow("another scheme") << QStringList{"app", "https://acme/x"} << "";
    // The first argument is the program's own name and is skipped even when it looks like a link.
    QTest::addRow("the program itself is not a link") << QStringList{"tellarion:x"} << "";
    QTest::addRow("a scheme prefix without colon") << QStringList{"app", "tellarionx:acme"} << "";
}

void tst_LaunchLinks::linkFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    // Only the arguments are looked at. start() is not called, so no server is involved.
    QCOMPARE(LaunchLinks("tellarion", uniqueName()).linkFromArguments(arguments), link);
}

void tst_LaunchLinks::firstStartDeliversItsOwnLink()
{
    // The default socket is in the user's private runtime folder.
    const QString scheme = "tellariontest" + QString::number(QCoreApplication::applicationPid());
    LaunchLinks links(scheme);
    QCOMPARE(QFileInfo(links.serverName()).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // The folder must be open to its owner alone (0700). Qt reports the owner's rights a second
    // time as the rights of the current user, hence both sets of flags.
    QVERIFY(QFileInfo(QFileInfo(links.serverName()).absolutePath()).permissions()
            == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    QSignalSpy primary(&links, &LaunchLinks::becamePrimary);
    QSignalSpy received(&links, &LaunchLinks::linkReceived);
    // With no instance running, this one becomes primary and reports its own link through the same
    // signal as links from later starts.
    links.start({"app", scheme + ":acme/Join/k=1"});
    QTRY_COMPARE(primary.size(), 1);
    QVERIFY(links.isPrimary());
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received[0][0].toString(), scheme + ":acme/Join/k=1");
}

void tst_LaunchLinks::secondStartHandsItsLinkOver()
{
    const QString name = uniqueName();
    LaunchLinks first("tellarion", name);
    QSignalSpy received(&first, &LaunchLinks::linkReceived);
    first.start({"app"});
    QTRY_VERIFY(first.isPrimary());

    QProcess second;
    // Runs this test program again as a real second process. main() recognises the option and only
    // hands the link over.
    second.start(QCoreApplication::applicationFilePath(), {"--second-start", name, "tellarion:acme/View/u=a%40b,token=T"});
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 10000);
    // The link must arrive unchanged, with %40 still encoded.
    QCOMPARE(received[0][0].toString(), "tellarion:acme/View/u=a%40b,token=T");
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QCOMPARE(second.exitCode(), 0);

    // A second start without a link only hands over.
    LaunchLinks third("tellarion", name);
    QSignalSpy handed(&third, &LaunchLinks::handedOver);
    third.start({"app"});
    QTRY_COMPARE(handed.size(), 1);
    QVERIFY(!third.isPrimary());
    // Leaves time for a link that should not come. Checking at once could miss a late signal.
    QTest::qWait(20);
    QCOMPARE(received.size(), 1);
}

// Puts an ordinary file where the server's socket belongs, like the remains of a crashed run.
// QLocalServer places plain names in the temporary folder on Unix, and listening fails while the
// path is taken.
void tst_LaunchLinks::staleSocketIsReplaced()
{
    const QString name = uniqueName();
    const QString path = QDir::temp().filePath(name);
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    LaunchLinks links("tellarion", name);
    QSignalSpy primary(&links, &LaunchLinks::becamePrimary);
    links.start({"app"});
    QTRY_COMPARE(primary.size(), 1);
}

void tst_LaunchLinks::overlongOrForeignMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("message");
    // Has no newline and is 100 bytes over the cap, so the server has to give up by size and not
    // wait for the end of the line.
    QTest::addRow("a line without end beyond the cap") << QByteArray(LaunchLinks::kMaxLinkBytes + 100, 'a');
    // A complete line, so it is the scheme and not the form that gets it dropped.
    QTest::addRow("another scheme") << QByteArray("file:///etc/passwd\n");
    QTest::addRow("an empty line") << QByteArray("\n");
}

void tst_LaunchLinks::overlongOrForeignMessagesAreDropped()
{
    QFETCH(QByteArray, message);
    const QString name = uniqueName();
    LaunchLinks links("tellarion", name);
    QSignalSpy received(&links, &LaunchLinks::linkReceived);
    links.start({"app"});
    QTRY_VERIFY(links.isPrimary());
    QLocalSocket client;
    QSignalSpy gone(&client, &QLocalSocket::disconnected);
    client.connectToServer(name);
    QTRY_VERIFY(client.state() == QLocalSocket::ConnectedState);
    client.write(message);
    // Waiting for the hang-up first means that the server is done with the message, so the count
    // of zero below is final.
    QTRY_COMPARE(gone.size(), 1); // the server hangs up either way
    QCOMPARE(received.size(), 0);
}

// Checks the desktop entry from the build folder, which is what makes the desktop pass links of
// this scheme to the app.
void tst_LaunchLinks::desktopEntryRegistersTheScheme()
{
    QFile entry(QStringLiteral(TELL_BINARY_DIR "/data/tellarion.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QHash<QString, QString> keys;
    for (const QByteArray &line : entry.readAll().split('\n')) {
        // Splits at the first "=", as a value may contain more of them. Comments and group headers
        // without one are skipped, and so is a line that begins with it.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    QCOMPARE(keys.value("Type"), "Application");
    QVERIFY(keys.value("MimeType").split(';').contains(QStringLiteral("x-scheme-handler/") + LaunchLinks::kDefaultScheme));
    QVERIFY2(keys.value("Exec").endsWith(" %u"), qPrintable(keys.value("Exec"))); // the link is the argument
}

// With "--second-start" the program plays the second instance. Exit code 0 means the link was
// handed over, 1 that no instance was running and this one became primary.
int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--second-start") == 0) {
        QCoreApplication app(argc, argv);
        LaunchLinks links("tellarion", QString::fromLocal8Bit(argv[2]));
        // Stays 2 if the event loop ends without either signal.
        int code = 2;
        // Both signals are connected before start(), so neither can be missed.
        QObject::connect(&links, &LaunchLinks::handedOver, &app, [&] { code = 0; app.quit(); });
        QObject::connect(&links, &LaunchLinks::becamePrimary, &app, [&] { code = 1; app.quit(); });
        links.start({"app", QString::fromLocal8Bit(argv[3])});
        app.exec();
        return code;
    }
    QCoreApplication app(argc, argv);
    tst_LaunchLinks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LaunchLinks.moc"
