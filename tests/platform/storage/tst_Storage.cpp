/*
 * Checks Storage on a real temporary folder: replacing files, surviving a kill or a failed rename,
 * reading objects back, setting corrupt ones aside and refusing paths that lead out of the root.
 * The crash test needs a process that truly dies, so the program starts itself again, and main
 * turns into that child when an environment variable names a root. Each test function gets a new
 * folder from init. The commit hook and the default root are static, so a test that sets one in
 * this process has to put it back before the next test runs.
 */
#include "storage/Storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using storage::ObjectRead;
using storage::Storage;

namespace {

// Child mode: replace "doc.dat" with new bytes and die by SIGKILL after the
// temporary file is complete but before it is renamed into place.
int childWriteAndDie(const QString &root)
{
    Storage s(root);
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, much as in a power
    // cut or a forced stop.
    Storage::setBeforeCommitHook([](const QString &) { ::raise(SIGKILL); });
    s.writeFile(QStringLiteral("doc.dat"), QByteArray(1 << 20, 'N'));
    // Were it reached, the child would exit normally with 3 and the parent's check for CrashExit
    // would fail.
    return 3; // not reached
}

} // namespace

class tst_Storage : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer deletes the previous QTemporaryDir, which removes its folder from
        // the disk.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void writeReadAndReplace_data()
    {
        QTest::addColumn<Storage::Durability>("durability");
        QTest::addRow("synced") << Storage::Durability::Synced;
        QTest::addRow("unsynced, as the fuzzer writes") << Storage::Durability::Unsynced;
    }
    void writeReadAndReplace()
    {
        QFETCH(Storage::Durability, durability);
        Storage s(m_dir->path(), durability);
        // The folders a and b do not exist yet, so the write has to create them.
        QVERIFY(s.writeFile("a/b/c.txt", "first").ok());
        QVERIFY(s.writeFile("a/b/c.txt", "second").ok());
        auto back = s.readFile("a/b/c.txt");
        QVERIFY(back.ok());
        QCOMPARE(*back, QByteArray("second"));
        auto names = s.list("a/b");
        QVERIFY(names.ok());
        QCOMPARE(*names, QStringList{"c.txt"}); // no temporary file left behind
        // Names a folder that still has contents, so remove must work recursively.
        QVERIFY(s.remove("a").ok());
        QVERIFY(!s.exists("a/b/c.txt"));
        QVERIFY(s.freeSpace() > 0);
    }

    void killedBeforeRenameKeepsOldFile()
    {
        Storage s(m_dir->path());
        QVERIFY(s.writeFile("doc.dat", "old contents").ok());

        QProcess child;
        // Starts from the whole system environment, since a bare one could leave the child without
        // its library paths.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TELL_STORAGE_CHILD_ROOT", m_dir->path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        // Qt reports a process ended by a signal as CrashExit, which proves that the hook fired
        // and the write did not run to its end.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        auto back = s.readFile("doc.dat");
        QVERIFY(back.ok());
        QCOMPARE(*back, QByteArray("old contents"));
    }

    void failedWriteKeepsOldFile()
    {
        Storage s(m_dir->path());
        QVERIFY(s.writeFile("doc.dat", "old contents").ok());
        // The temporary file cannot be renamed over the target once the
        // folder has been swapped for a file of the same name.
        Storage::setBeforeCommitHook([this](const QString &) {
            QFile::remove(m_dir->filePath("doc.dat"));
            QDir().mkdir(m_dir->filePath("doc.dat"));
            // The file inside keeps the folder from being empty, and a file cannot be renamed over
            // it.
            QFile(m_dir->filePath("doc.dat/keep")).open(QIODevice::WriteOnly);
        });
        const base::Status st = s.writeFile("doc.dat", "new contents");
        // Cleared before the first check: a failing QVERIFY returns at once and would leave a
        // static hook holding this object for later writes.
        Storage::setBeforeCommitHook({});
        QVERIFY(!st.ok());
        QVERIFY(st.error().contains("doc.dat"));
        QVERIFY(QFileInfo(m_dir->filePath("doc.dat/keep")).exists());
        auto names = s.list("");
        QVERIFY(names.ok());
        QCOMPARE(*names, QStringList{"doc.dat"}); // the temporary file is gone
    }

    void objectRoundTrip()
    {
        Storage s(m_dir->path());
        // Mixes a non-ASCII string, an integer, a fraction, a boolean and a nested list, so that a
        // loss in any of them shows in the one comparison.
        amf::Value rec = amf::Value::record({{"name", "Dépo"}, {"pages", 12}, {"lines", amf::Value::list({1.5, true})}});
        QVERIFY(s.writeObject("Transcripts.dat", rec).ok());
        ObjectRead r = s.readObject("Transcripts.dat");
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.value, rec);
        // An absent file has a state of its own, so a caller can tell a first start from damaged
        // data.
        QCOMPARE(s.readObject("none.dat").state, ObjectRead::State::Missing);
    }

    void corruptObjectIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("unknown marker") << QByteArray("\xff\x01\x02", 3);
        // The literal is split because a, b and c are hex digits and would otherwise be read as
        // part of the escape before them.
        QTest::addRow("truncated string") << QByteArray("\x06\x21" "abc", 5);
        QTest::addRow("trailing bytes") << QByteArray("\x04\x05" "junk", 6);
    }

    void corruptObjectIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        Storage s(m_dir->path());
        QVERIFY(s.writeFile("Transcripts.dat", bytes).ok());
        ObjectRead r = s.readObject("Transcripts.dat");
        QCOMPARE(r.state, ObjectRead::State::Corrupt);
        QVERIFY(r.error.contains("Transcripts.dat"));
        QVERIFY(!s.exists("Transcripts.dat"));
        QVERIFY(QFileInfo(r.corruptCopy).fileName().startsWith("Transcripts.dat.corrupt-"));
        // The copy is opened with QFile and compared byte for byte, since the damaged data must
        // stay available for recovery.
        QFile aside(r.corruptCopy);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        // A second corrupt read the same moment gets its own name.
        QVERIFY(s.writeFile("Transcripts.dat", bytes).ok());
        ObjectRead again = s.readObject("Transcripts.dat");
        QVERIFY(again.corruptCopy != r.corruptCopy);
        QVERIFY(QFile::exists(r.corruptCopy));
    }

    void escapesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("parent") << "../outside.dat";
        QTest::addRow("parent inside") << "a/../../outside.dat";
        QTest::addRow("absolute") << "/tmp/outside.dat";
        // A backslash is an ordinary character in a Unix file name, yet the path must be refused
        // as if it were a separator.
        QTest::addRow("backslash parent") << "a\\..\\..\\outside.dat";
        QTest::addRow("through link") << "link/outside.dat";
        QTest::addRow("link itself") << "filelink";
    }

    void escapesAreRefused()
    {
        QFETCH(QString, path);
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), m_dir->filePath("link")));
        QVERIFY(QFile::link(outside.filePath("x"), m_dir->filePath("filelink")));
        QFile(outside.filePath("x")).open(QIODevice::WriteOnly);
        // The root lies one level down, so "../outside.dat" would land in the temporary folder,
        // where the test can look for it.
        Storage s(m_dir->path() + "/root");
        QDir().mkpath(s.root());
        // The links hold absolute targets, so they still point outside after being moved into the
        // root.
        QVERIFY(QFile::rename(m_dir->filePath("link"), s.root() + "/link"));
        QVERIFY(QFile::rename(m_dir->filePath("filelink"), s.root() + "/filelink"));

        QVERIFY(!s.resolve(path).ok());
        QVERIFY(!s.writeFile(path, "x").ok());
        QVERIFY(!s.writeObject(path, amf::Value(1)).ok());
        // Failed and not Missing: a refused path must not look like a file that has not been
        // written yet.
        QCOMPARE(s.readObject(path).state, ObjectRead::State::Failed);
        QVERIFY(!s.remove(path).ok());
        QVERIFY(!QFile::exists(m_dir->filePath("outside.dat")));
        QVERIFY(!QFile::exists(outside.filePath("outside.dat")));
        // The file was created empty, so a size above 0 would mean a write had followed the link.
        QCOMPARE(QFileInfo(outside.filePath("x")).size(), 0);
    }

    void defaultRootIsOverridable()
    {
        Storage::setDefaultRoot(m_dir->path());
        QCOMPARE(Storage().root(), QDir::cleanPath(m_dir->path()));
        // Takes the override back, so that later Storage objects made without a root do not use
        // this test's folder.
        Storage::setDefaultRoot({});
        QVERIFY(Storage().root() != QDir::cleanPath(m_dir->path()));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

int main(int argc, char **argv)
{
    const QByteArray childRoot = qgetenv("TELL_STORAGE_CHILD_ROOT");
    // Comes before the tests are started. The child inherits the variable and would otherwise run
    // the whole suite and start children of its own.
    if (!childRoot.isEmpty())
        return childWriteAndDie(QString::fromLocal8Bit(childRoot));
    QCoreApplication app(argc, argv);
    tst_Storage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Storage.moc"
