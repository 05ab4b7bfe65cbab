// The saved-exhibit index written by a process killed with SIGKILL at random
// moments, 40 times: every time the index reads back whole (no problems) and
// holds either the change before the kill or the one being written.
#include "exhibits/SavedFiles.h"
#include "exhibits/SavedFilesIndex.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
const QString kChild = QStringLiteral(TELL_BINARY_DIR "/tests/exhibits/exhibit_index_child");
}

class TestIndexKilled : public QObject {
    Q_OBJECT
private slots:
    void killedWritesLeaveAWholeIndex();
};

void TestIndexKilled::killedWritesLeaveAWholeIndex()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    int lastSeen = -1;
    for (int round = 0; round < 40; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(kChild, {root, QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
        // Let it land a few changes, then kill it at a random moment.
        QVERIFY(child.waitForReadyRead(20000));
        QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(!child.readAll().contains("failed"));

        QFile file(root + u'/' + SavedFiles::INDEX_FILE);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const SavedFilesIndex::Checked checked = SavedFilesIndex::read(file.readAll());
        QVERIFY2(checked.usable && checked.problems.isEmpty(), qPrintable(checked.problems.join(u'\n')));
        // Each entry is whole: its two paths and its title name the same generation.
        const amf::Value &index = checked.index;
        for (const amf::Value &id : index.get(u"list").items()) {
            const amf::Value meta = index.get(u"meta").get(id.toString());
            const int gen = meta.get(u"title").toString().section(u' ', 1, 1).toInt();
            QCOMPARE(meta.get(u"title").toString().size(), QStringLiteral("gen %1 ").arg(gen).size() + 20000);
            QCOMPARE(index.get(u"data").get(id.toString()).at(1).toString(), QStringLiteral("ExhibitFiles/%1_2.png").arg(gen));
        }
        // The store opens it as it is, and numbering only ever goes on.
        SavedFiles store{storage::Storage(root)};
        QVERIFY(store.loadProblems().isEmpty());
        const int next = int(store.index().get(u"nextID").toInt());
        QVERIFY(next >= lastSeen);
        lastSeen = next;
    }
    QVERIFY(lastSeen > 40);
}

QTEST_GUILESS_MAIN(TestIndexKilled)
#include "tst_IndexKilled.moc"
