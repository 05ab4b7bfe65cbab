// A save whose process is killed midway leaves the store readable, holding
// either the transcript as it was before or as it was being saved, whole.
#include "transcript/SavedTranscripts.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kChild = QStringLiteral(TELL_BINARY_DIR "/tests/transcript/transcript_save_child");

// The generation the stored transcript holds, checked to be whole: its
// title and each of its rows name the same generation. -1 when not.
int storedGeneration(const QString &root)
{
    SavedTranscripts store{storage::Storage(root)};
    if (!store.loadProblems().isEmpty()) {
        return -1;
    }
    const QString title = store.getTranscriptMeta("Depo_1")[u"title"].toString();
    if (!title.startsWith("gen ")) {
        return -1;
    }
    const int n = title.mid(4).toInt();
    const auto rows = store.readTranscript("Depo_1");
    const qsizetype expected = n == 0 ? 1 : 3000;
    if (rows.size() != expected) {
        return -1;
    }
    for (const MobileLineObject &row : rows) {
        if (!row.rawdata().startsWith(QStringLiteral("gen %1 row").arg(n))) {
            return -1;
        }
    }
    return n;
}

void seed(const QString &root)
{
    SavedTranscripts store{storage::Storage(root)};
    QCOMPARE(store.createTranscript("gen 0", {MobileLineObject(amf::Value::record({{"buffer", "gen 0 row 0"}}))}),
             QString("Depo_1"));
}

void waitForLines(QProcess &child, int count)
{
    int seen = 0;
    while (seen < count) {
        QVERIFY2(child.waitForReadyRead(20000), "the child said nothing");
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            QVERIFY2(line != "failed", "the child's save failed");
            ++seen;
        }
    }
}

} // namespace

class TestSaveKilled : public QObject {
    Q_OBJECT
private slots:
    void killedBetweenWriteAndRenameKeepsTheOld()
    {
        QTemporaryDir dir;
        seed(dir.path());
        QProcess child;
        child.start(kChild, {dir.path(), "hold"});
        QVERIFY(child.waitForStarted());
        waitForLines(child, 1);
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(storedGeneration(dir.path()), 0);
        // The store goes on working over what the killed save left.
        SavedTranscripts store{storage::Storage(dir.path())};
        QVERIFY(store.updateTranscript("Depo_1", "gen 2", {}));
    }

    void killedAtAnyMomentLeavesOneWholeGeneration_data()
    {
        QTest::addColumn<int>("delayMs");
        QRandomGenerator rng(1616);
        for (int i = 0; i < 6; ++i) {
            const int d = rng.bounded(40);
            QTest::addRow("kill %d ms after a landed save", d) << d;
        }
    }
    void killedAtAnyMomentLeavesOneWholeGeneration()
    {
        QFETCH(int, delayMs);
        QTemporaryDir dir;
        seed(dir.path());
        QProcess child;
        child.start(kChild, {dir.path(), "loop"});
        QVERIFY(child.waitForStarted());
        waitForLines(child, 2);
        QThread::msleep(delayMs);
        child.kill();
        QVERIFY(child.waitForFinished());
        const int n = storedGeneration(dir.path());
        QVERIFY2(n >= 2, qPrintable(QStringLiteral("stored generation %1").arg(n)));
    }
};

QTEST_MAIN(TestSaveKilled)
#include "tst_SaveKilled.moc"
