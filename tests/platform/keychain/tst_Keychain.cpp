/*
 * Exercises the keychain against a running secret service: entries are written, read, replaced and
 * removed, and the order and timing of the answers are checked. Reads, writes and removals answer
 * later through callbacks, so three helpers start one job and run the event loop until it answers.
 * The program has two modes: main runs the tests or, when an environment variable is set, acts as
 * a child without a usable session bus. The parent starts that child, reads its printed lines and
 * searches its temporary home. theFirstJobLoadsTheModule must stay the first test.
 */
#include "keychain/Keychain.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using keychain::Keychain;
using ReadResult = base::Expected<std::optional<QString>>;

namespace {


// Starts a write and runs the event loop until the callback has answered or 20 seconds have
// passed. After a timeout the result is still the error set at the start, so a silent job counts
// as a failure.
base::Status writeAndWait(Keychain &kc, const QString &key, const QString &secret)
{
    base::Status out = base::fail("not answered");
    bool done = false;
    kc.write(key, secret, [&](base::Status s) { out = s; done = true; });
    (void)QTest::qWaitFor([&] { return done; }, 20000);
    return out;
}

// A read has three outcomes: an error, a success without a value when the key has no entry, and a
// success holding the secret. Tests therefore check ok() before they look at the optional.
ReadResult readAndWait(Keychain &kc, const QString &key)
{
    ReadResult out = base::fail("not answered");
    bool done = false;
    kc.read(key, [&](ReadResult r) { out = std::move(r); done = true; });
    (void)QTest::qWaitFor([&] { return done; }, 20000);
    return out;
}

// Waits in the same way as writeAndWait. Removing a key that has no entry also counts as success.
base::Status removeAndWait(Keychain &kc, const QString &key)
{
    base::Status out = base::fail("not answered");
    bool done = false;
    kc.remove(key, [&](base::Status s) { out = s; done = true; });
    (void)QTest::qWaitFor([&] { return done; }, 20000);
    return out;
}

// The files mapped into this process.
QByteArray mappedFiles()
{
    // If the list cannot be opened the result is empty, which would satisfy a check that a library
    // is absent. theFirstJobLoadsTheModule also requires both names to appear later, so an empty
    // list cannot pass there.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Child mode, run without any session bus: every operation must fail with
// the no-service error, and nothing may be written anywhere as a fallback.
int childWithoutService()
{
    Keychain kc(QStringLiteral("tellarion-test"));
    // The secret is the word the parent looks for in every file under the child's home, so the two
    // must change together.
    const base::Status w = writeAndWait(kc, QStringLiteral("password"), QStringLiteral("hunter2"));
    const ReadResult r = readAndWait(kc, QStringLiteral("password"));
    // The parent matches these prefixes in the output, followed by the no-service text.
    std::printf("write:%s\nread:%s\n", qPrintable(w.ok() ? QStringLiteral("ok") : w.error()),
                qPrintable(r.ok() ? QStringLiteral("ok") : r.error()));
    // With no secret service to talk to, QtKeychain is never loaded.
    std::printf("qtkeychain:%s\n", mappedFiles().contains("libqt6keychain.so") ? "loaded" : "not loaded");
    // Exit code 0 means that both operations failed, which is the wanted outcome here.
    return (!w.ok() && !r.ok()) ? 0 : 1;
}

} // namespace

class tst_Keychain : public QObject {
    Q_OBJECT

private slots:
    // QtKeychain comes with the module, which the first job loads.
    void theFirstJobLoadsTheModule()
    {
        // Starting the program must not be enough to bring in either library.
        QVERIFY(!mappedFiles().contains("libqt6keychain.so"));
        QVERIFY(!mappedFiles().contains("libtell_keychain_module.so"));
        Keychain kc(QStringLiteral("tellarion-test"));
        const ReadResult r = readAndWait(kc, "never-written");
        QVERIFY2(r.ok(), r.ok() ? "" : qPrintable(r.error()));
        QVERIFY(!r->has_value());
        const QByteArray maps = mappedFiles();
        QVERIFY(maps.contains("libtell_keychain_module.so"));
        QVERIFY(maps.contains("libqt6keychain.so"));
    }

    void storeReadReplaceRemove()
    {
        Keychain kc(QStringLiteral("tellarion-test"));
        const base::Status first = writeAndWait(kc, "password", "first secret");
        QVERIFY2(first.ok(), qPrintable(first.error()));
        // Text outside ASCII shows that the encoding survives the way in and out.
        QVERIFY(writeAndWait(kc, "localPassword", "pässwörd ✓").ok());
        // A second write under the same key has to replace the first secret.
        QVERIFY(writeAndWait(kc, "password", "second secret").ok());

        ReadResult r = readAndWait(kc, "password");
        QVERIFY2(r.ok(), r.ok() ? "" : qPrintable(r.error()));
        QCOMPARE(r->value_or(QString()), QStringLiteral("second secret"));
        r = readAndWait(kc, "localPassword");
        QVERIFY(r.ok());
        QCOMPARE(r->value_or(QString()), QStringLiteral("pässwörd ✓"));

        // Another service name does not see these entries.
        Keychain other(QStringLiteral("tellarion-other"));
        r = readAndWait(other, "password");
        QVERIFY(r.ok());
        QVERIFY(!r->has_value());

        QVERIFY(removeAndWait(kc, "password").ok());
        r = readAndWait(kc, "password");
        QVERIFY(r.ok());
        QVERIFY(!r->has_value());
        QVERIFY(removeAndWait(kc, "password").ok()); // already gone
    }

    void answersLaterAndRespectsContext()
    {
        Keychain kc(QStringLiteral("tellarion-test"));
        bool called = false;
        kc.read("password", [&](ReadResult) { called = true; });
        QVERIFY(!called); // never inside the call

        auto *ctx = new QObject;
        bool ctxCalled = false;
        kc.write("password", "x", [&](base::Status) { ctxCalled = true; }, ctx);
        // The context goes before the event loop runs again, so the write's callback must be
        // dropped.
        delete ctx;
        QTRY_VERIFY_WITH_TIMEOUT(called, 20000);
        QVERIFY(writeAndWait(kc, "password", "y").ok()); // the earlier job has finished by now
        QVERIFY(!ctxCalled);
    }

    // Held jobs wait, then start in the order they were asked for; one whose
    // context went meanwhile never runs.
    void heldJobsStartInOrderOnRelease()
    {
        Keychain kc(QStringLiteral("tellarion-test"));
        QVERIFY(writeAndWait(kc, "held", "before").ok());
        kc.holdJobs();
        QStringList answers;
        // The entry holds "before" at this point. The read queued next must see "after", which it
        // does only if this write is started and finished ahead of it.
        kc.write("held", "after", [&](base::Status s) { answers << (s.ok() ? "written" : s.error()); });
        kc.read("held", [&](ReadResult r) { answers << (r.ok() && *r ? **r : QStringLiteral("no answer")); });
        auto *gone = new QObject;
        kc.remove("held", [&](base::Status) { answers << "removed"; }, gone);
        delete gone;
        // Running the event loop for a while gives a job that started in spite of the hold time to
        // answer and be noticed.
        QTest::qWait(300);
        QVERIFY(answers.isEmpty());
        QVERIFY(kc.jobsHeld());
        kc.releaseJobs();
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 20000);
        QCOMPARE(answers, (QStringList{"written", "after"}));
        const ReadResult r = readAndWait(kc, "held");
        QVERIFY(r.ok() && *r);
        QCOMPARE(**r, QStringLiteral("after")); // the dropped removal never ran
        // Leaves no entry behind for a later run.
        QVERIFY(removeAndWait(kc, "held").ok());
    }

    void noSecretServiceIsAClearError_data()
    {
        QTest::addColumn<bool>("busAddress");
        QTest::addRow("a bus address where no bus is") << true;
        QTest::addRow("no session bus at all, a display to autolaunch on") << false;
    }

    void noSecretServiceIsAClearError()
    {
        QFETCH(bool, busAddress);
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TELL_KEYCHAIN_CHILD", "1");
        // The home and the XDG folders all point into the temporary folder, so files put in these
        // usual places are found by the search at the end.
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_RUNTIME_DIR", home.path());
        // With an address, connecting fails because no socket exists at that path. Without one,
        // the library would look for a bus by itself, a different route to the same error.
        if (busAddress) {
            env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path() + "/no-bus");
        } else {
            env.remove("DBUS_SESSION_BUS_ADDRESS");
            env.insert("DISPLAY", ":97"); // the D-Bus library would try dbus-launch here
        }
        // An inherited value could lead the child to the keyring of the parent's session.
        env.remove("GNOME_KEYRING_CONTROL");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Long enough for the child's two waits of 20 seconds each.
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitCode() == 0, qPrintable(out + err));
        QVERIFY2(out.contains(QStringLiteral("write:") + Keychain::kNoService) && out.contains(QStringLiteral("read:") + Keychain::kNoService),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("qtkeychain:not loaded")), qPrintable(out));
        // Nothing from the D-Bus or keychain libraries.
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // No plain-text copy anywhere under the child's home.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The hidden filter matters, since .config and .local are where a fallback copy would be
        // likely to land.
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("hunter2"), qPrintable(f.fileName()));
        }
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Asked before any test runs; otherwise the child would run the whole suite and start children
    // of its own.
    if (qEnvironmentVariableIsSet("TELL_KEYCHAIN_CHILD"))
        return childWithoutService();
    tst_Keychain t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Keychain.moc"
