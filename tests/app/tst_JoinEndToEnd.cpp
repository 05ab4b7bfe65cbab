// The unmodified app, started offscreen with deposition links, against the
// test gateway (the account's and the dashboard's), the account's web server
// (gateway lookup and skin folder) and the test media server, all on
// loopback: the splash's colours come from the account's style sheet, the
// deposition screen appears named after the meeting, a second start hands
// its link over and the first meeting is left before the second is joined,
// and afterwards no file of the app holds a key or a link secret. The first
// screen comes up without the media libraries, which the join then loads.
#include "AppProcess.h"
#include "DepositionPeers.h"
#include "storage/Storage.h"

#include <QtTest>

namespace {
using apptest::AppRun;
using apptest::Home;
using apptest::kApp;
using Peers = apptest::DepositionPeers;

// The media libraries the media module brings.
const QList<QByteArray> kMediaLibraries{"libtell_media_module.so", "libQt6Multimedia.so", "libavcodec.so", "libavformat.so",
                                        "libswscale.so"};
// What else the first screen goes without: the encrypted form's key exchange
// and OpenSSL, which it brings, the calendar module with libical, and (with
// no secret service to talk to) the keychain module with QtKeychain.
const QList<QByteArray> kNotAtStart =
    kMediaLibraries + QList<QByteArray>{"libtell_rtmp_dh.so", "libcrypto.so", "libtell_icalendar.so", "libical.so",
                                        "libtell_keychain_module.so", "libqt6keychain.so"};

// A home of its own under `dir`, offscreen, no session bus (so no secret
// service), ended by the start-up report at the first screen.
QProcessEnvironment firstScreenEnvironment(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *sub : {"home", "config", "data", "cache"}) {
        QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
        env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(sub).toUpper()), dir.filePath(QString::fromLatin1(sub)));
    }
    QDir().mkpath(dir.filePath("run"));
    QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    env.insert("HOME", dir.filePath("home"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TELL_STARTUP_REPORT", "0");
    return env;
}

// The files mapped into a running process.
QByteArray mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}
} // namespace

class TestJoinEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addRow("help") << QStringList{"--help"} << 0 << "Usage: tellarion";
        QTest::addRow("version") << QStringList{"--version"} << 0 << "tellarion ";
        QTest::addRow("unknown option") << QStringList{"--frobnicate"} << 2 << "unknown argument \"--frobnicate\"";
        QTest::addRow("not a link") << QStringList{"http://acme.example/"} << 2 << "unknown argument";
        QTest::addRow("two links") << QStringList{"tellarion:a/b/key=1", "tellarion:a/b/key=2"} << 2 << "only one launch link";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, text);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(kApp, args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), status);
        const QByteArray out = status == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        QVERIFY2(out.contains(text.toUtf8()), out.constData());
    }

    // The app up to its first screen (the start-up report ends it there),
    // with the dynamic loader naming every library it loads.
    void firstScreenLoadsNoMediaLibrary()
    {
        QTemporaryDir dir;
        QProcessEnvironment env = firstScreenEnvironment(dir);
        env.insert("LD_DEBUG", "libs");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(kApp, {});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("first-screen ms="), err.right(3000).constData());
        QVERIFY2(err.contains("calling init: ") && err.contains("libQt6Widgets.so"), err.left(3000).constData());
        for (const QByteArray &lib : kNotAtStart)
            QVERIFY2(!err.contains(lib), lib.constData());
        // The test driver is off unless asked for.
        QVERIFY(!p.readAllStandardOutput().contains("driver: ") && !err.contains("driver: "));
    }

    // A first start in a fresh home that quits at its first screen, before
    // the turn that would have saved: the quit saves the first run's records
    // and screen, no store is written while it holds nothing, and the second
    // start reads that home without a complaint.
    void aFreshHomesFirstStartLeavesAHomeTheSecondStartReads()
    {
        QTemporaryDir dir;
        const QProcessEnvironment env = firstScreenEnvironment(dir);
        const QString data = dir.filePath("data/Tellarion/Tellarion");
        for (int run = 0; run < 2; ++run) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(kApp, {});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            const QByteArray err = p.readAllStandardError();
            QVERIFY2(err.contains("first-screen ms="), err.constData());
            for (const char *complaint : {"could not be read", "moved aside", "saving failed", "could not be written"})
                QVERIFY2(!err.contains(complaint), err.constData());
            QStringList files = QDir(data).entryList(QDir::Files);
            files.sort();
            QCOMPARE(files, QStringList{"ViewState.dat"});
            storage::Storage store(data);
            const storage::ObjectRead saved = store.readObject(QStringLiteral("ViewState.dat"));
            QVERIFY(saved.ok());
            QCOMPARE(saved.value.get(u"views").items().size(), 1);
            QCOMPARE(saved.value.get(u"views").items().first().get(u"className").toString(), QStringLiteral("Welcome"));
            const amf::Value user = saved.value.get(u"properties").get(u"o_userSettings");
            QVERIFY2(user.get(u"usefrontcamera").toBool() && user.get(u"usessl").toBool(), qPrintable(user.debugString()));
        }
    }

    void linkJoinsThenASecondStartHandsOverAndNothingSecretIsWritten()
    {
        const auto certificate = testcert::TestCertificate::make();
        QVERIFY(certificate.ok());
        Peers peers;
        QVERIFY(peers.start(*certificate));
        Home home;
        QVERIFY(home.prepare(peers.hostMap(), certificate->authority.toPem()));

        AppRun first;
        QVERIFY(first.start(home, {peers.link(0)}, true));
        QTRY_VERIFY2_WITH_TIMEOUT(peers.mediaEvents == QStringList{"connect depo/101"}, first.output.right(3000).constData(), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(first.saw("FMSEndpoint state Connected -> Live"), 10000);
        // The join loaded the media module, and Qt Multimedia and FFmpeg with it.
        const QByteArray maps = mappedFiles(first.process.processId());
        for (const QByteArray &lib : kMediaLibraries)
            QVERIFY2(maps.contains(lib), lib.constData());
        // The session asked for the deposition screen, whose pane fetches the transcript so far.
        QTRY_VERIFY2_WITH_TIMEOUT(peers.screenCalls.contains(u"depo/101"), first.output.right(3000).constData(), 20000);
        // The splash fetched the account's sheet and pictures, never the movie piece.
        const QStringList requests = peers.web.requests();
        QVERIFY2(requests.contains("/skins/acme/customSkin.css"), qPrintable(requests.join(u' ')));
        QVERIFY(requests.contains("/skins/acme/appBackground.png"));
        for (const QString &r : requests)
            QVERIFY2(!r.endsWith(u".swf"), qPrintable(r));

        // A second start hands its link to the running app and exits.
        AppRun second;
        second.start(home, {peers.link(1)});
        QVERIFY(second.process.waitForFinished(30000));
        QCOMPARE(second.process.exitCode(), 0);
        // The running deposition asks its exit question first; Yes leaves it.
        QCOMPARE(first.drive(QStringLiteral("wait co_ConfirmExit")), QStringLiteral("shown co_ConfirmExit"));
        QCOMPARE(peers.mediaEvents, QStringList{"connect depo/101"});
        QCOMPARE(first.drive(QStringLiteral("click btn_Yes")).section(u' ', 0, 0), QStringLiteral("clicked"));
        QTRY_COMPARE_WITH_TIMEOUT(peers.mediaEvents,
                                  (QStringList{"connect depo/101", "disconnect depo/101", "connect depo/202"}), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(peers.screenCalls.contains(u"depo/202"), 20000);
        QTest::qWait(500); // the saves that the joins asked for
        first.stop();

        // The account's colours reached the saved skin record.
        bool colours = false;
        const QStringList files = home.writtenFiles();
        QVERIFY(!files.isEmpty());
        for (const QString &path : files) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            colours = colours || bytes.contains("0x8B1A1A");
            for (const QByteArray secret : {QByteArray("k-alpha-7731"), QByteArray("k-beta-9902"), QByteArray("s3cret-mpass-55")})
                QVERIFY2(!bytes.contains(secret), qPrintable(path + QStringLiteral(" holds ") + QString::fromLatin1(secret)));
        }
        QVERIFY2(colours, qPrintable(files.join(u' ')));
        for (const QByteArray secret : {QByteArray("k-alpha-7731"), QByteArray("s3cret-mpass-55")})
            QVERIFY2(!first.output.contains(secret), "a secret reached the log");
        // The properties requests were checked by the gateway: no fault came back.
        QCOMPARE(peers.gateway.callsOf("getMeetingProperties").size(), 2);
        QVERIFY(!first.saw("bad request"));
    }
};

QTEST_MAIN(TestJoinEndToEnd)
#include "tst_JoinEndToEnd.moc"
