// The saved-transcript store over real files in a throw-away storage root.
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "transcript/SavedTranscripts.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sample rows to save: row i is line i + 1 of page 3, at 10:00:0i, with xtime 100 * i. The seconds
// have a fixed leading zero, so n should not go above 10. The note is set to show that saving
// leaves it out.
QList<MobileLineObject> rows(const QString &tag, int n = 2)
{
    QList<MobileLineObject> out;
    for (int i = 0; i < n; ++i) {
        out << MobileLineObject(amf::Value::record({{"buffer", QStringLiteral("%1 line %2\n").arg(tag).arg(i)},
                                                    {"pagenum", 3},
                                                    {"linenum", i + 1},
                                                    {"timestamp", "10:00:0" + QString::number(i)},
                                                    {"xtime", 100 * i},
                                                    {"note", "not kept"}}));
    }
    return out;
}

// Gives no bytes when the file cannot be opened, the same as for an empty file.
QByteArray readRaw(const QTemporaryDir &dir, const QString &name)
{
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The object a file holds now, read straight from disk.
amf::Value onDisk(const QTemporaryDir &dir, const QString &name)
{
    // A file that does not decode gives a default value instead of an error, so the test then
    // fails on the content it looks for.
    auto v = amf::decodeAmf3(readRaw(dir, name));
    return v ? *v : amf::Value();
}

// Keeps the order of the index's list, so a comparison checks the order of the transcripts as
// well.
QStringList ids(const amf::Value &index)
{
    QStringList out;
    for (const amf::Value &id : index[u"list"].items()) {
        out << id.toString();
    }
    return out;
}

// The file is closed when the function returns, which puts the bytes on disk before a store opens
// it.
void writeRaw(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The tests share one directory for the life of this object, and init() empties it. A second store
// built over the same directory plays the part of a new run: it knows only what the first one
// wrote.
class TestSavedTranscripts : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before each test function and each data row, so leftovers cannot reach
    // the next one.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Directories are listed too, as some tests put one in the place of Transcripts.dat.
        // NoDotAndDotDot is vital: without it the recursive removal below would be given the test
        // directory itself and its parent.
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFileInfo(m_dir.filePath(f)).isDir() ? QDir(m_dir.filePath(f)).removeRecursively()
                                                  : QFile::remove(m_dir.filePath(f));
        }
    }

    // A new device: the store starts empty and writes nothing until it first
    // holds something; then the index file is whole and a new run reads it.
    void newDeviceWritesNothingUntilTheFirstChange()
    {
        {
            // The inner block ends this store's life before the next one is built, so the second
            // can only know what is in the file.
            SavedTranscripts store{storage::Storage(m_dir.path())};
            QVERIFY(store.loadProblems().isEmpty());
            QVERIFY(store.transcriptList().isEmpty());
            QVERIFY(!store.hasHighlights("LOCAL,x"));
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
            QCOMPARE(store.createTranscript("First", rows("a")), QString("Depo_1"));
            const amf::Value index = onDisk(m_dir, "Transcripts.dat");
            // The index has three parts beside the counter: the order of the ids, the rows by id
            // and the title and dates by id.
            QCOMPARE(index.keys(), QStringList({"list", "data", "meta", "nextID"}));
            QCOMPARE(index[u"list"].size(), 1);
            QCOMPARE(index[u"nextID"].toInt(), 2);
            // Highlights have a file of their own, which saving a transcript does not create.
            QVERIFY(!QFileInfo::exists(m_dir.filePath("TempHighlights.dat")));
        }
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QVERIFY(store.loadProblems().isEmpty());
        QCOMPARE(store.transcriptList().size(), 1);
        // The counter was read back from the file, so numbering goes on after Depo_1.
        QCOMPARE(store.createTranscript("Second", rows("b")), QString("Depo_2"));
    }

    void tenRoundTripAndAnEleventhIsRefused()
    {
        // One second of slack, so that the precision of a stored date cannot make it look older
        // than the start of the test.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        {
            SavedTranscripts store{storage::Storage(m_dir.path())};
            for (int i = 1; i <= 10; ++i) {
                QList<MobileLineObject> r = rows(QString::number(i));
                // Only the second row is marked, so the read-back below checks both states of the
                // flag.
                r[1].setMarked(true);
                QCOMPARE(store.createTranscript(QStringLiteral("Title %1").arg(i), r), QStringLiteral("Depo_%1").arg(i));
            }
            // Set up after the ten good saves, so it counts only what the eleventh does.
            QSignalSpy full(&store, &SavedTranscripts::storeFull);
            QCOMPARE(store.createTranscript("Eleventh", rows("x")), SavedTranscripts::ERROR_ID);
            QCOMPARE(full.count(), 1);
            QCOMPARE(full.at(0).at(0).toString(),
                     QString("There are already 10 saved transcripts. Cannot save this transcript."));
            // Ten ids were given and the refused save used none, so the next is still 11.
            QCOMPARE(onDisk(m_dir, "Transcripts.dat")[u"nextID"].toInt(), 11);
        }
        // A new run reads back what the last one wrote.
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QCOMPARE(store.transcriptList().size(), 10);
        // Each entry pairs the title, as label, with the id, as data, in the order of creation.
        QCOMPARE(store.transcriptList().at(9)[u"label"].toString(), QString("Title 10"));
        QCOMPARE(store.transcriptList().at(9)[u"data"].toString(), QString("Depo_10"));
        const QList<MobileLineObject> back = store.readTranscript("Depo_7");
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[1].rawdata(), QString("7 line 1\n"));
        QCOMPARE(back[1].page(), 3);
        QCOMPARE(back[1].lnum(), 2);
        QCOMPARE(back[1].xtime(), 100);
        QCOMPARE(back[1].timestamp(), QString("10:00:01"));
        QVERIFY(!back[0].marked());
        QVERIFY(back[1].marked());
        // The rows were saved with a note, which the store does not keep.
        QCOMPARE(back[1].note(), QString());
        const amf::Value meta = store.getTranscriptMeta("Depo_7");
        QCOMPARE(meta[u"title"].toString(), QString("Title 7"));
        QVERIFY(meta[u"dateCreated"].toDateTime() >= before);
        // Both dates are the same until the first update.
        QCOMPARE(meta[u"dateUpdated"], meta[u"dateCreated"]);
    }

    void deleteUpdateAndWipe()
    {
        SavedTranscripts store{storage::Storage(m_dir.path())};
        for (int i = 0; i < 3; ++i) {
            store.createTranscript(QStringLiteral("T%1").arg(i + 1), rows("r"));
        }
        QVERIFY(store.deleteTranscript("Depo_2"));
        QVERIFY(!store.deleteTranscript("Depo_2"));
        amf::Value index = onDisk(m_dir, "Transcripts.dat");
        QCOMPARE(ids(index), QStringList({"Depo_1", "Depo_3"}));
        // A deletion has to clear the id from the list, the rows and the meta data; one left
        // behind would be an entry that nothing points to.
        QVERIFY(index[u"data"][u"Depo_2"].isNull());
        QVERIFY(index[u"meta"][u"Depo_2"].isNull());
        QVERIFY(store.readTranscript("Depo_2").isEmpty());
        QCOMPARE(store.getTranscriptMeta("Depo_2").keys(), QStringList());
        // The number of a deleted transcript is not used again, though Depo_2 is free.
        QCOMPARE(store.createTranscript("T4", rows("r")), QString("Depo_4"));

        const amf::Value created = store.getTranscriptMeta("Depo_1")[u"dateCreated"];
        // Dates count in milliseconds and the check below wants a strictly later one, so the clock
        // must move on first.
        QTest::qWait(5);
        // An empty title keeps the old one, while the rows are replaced: two before, one now.
        QVERIFY(store.updateTranscript("Depo_1", "", rows("new", 1)));
        QCOMPARE(store.getTranscriptMeta("Depo_1")[u"title"].toString(), QString("T1"));
        QVERIFY(store.getTranscriptMeta("Depo_1")[u"dateUpdated"].toDate().ms > created.toDate().ms);
        QCOMPARE(store.readTranscript("Depo_1").size(), 1);
        QVERIFY(store.updateTranscript("Depo_1", "Renamed", rows("new", 1)));
        // A renamed transcript keeps its place at the head of the list.
        QCOMPARE(store.transcriptList().at(0)[u"label"].toString(), QString("Renamed"));

        // The bytes are compared to show that updating an id that is gone leaves the file as it
        // was.
        const QByteArray before = readRaw(m_dir, "Transcripts.dat");
        QVERIFY(!store.updateTranscript("Depo_2", "x", rows("x")));
        QCOMPARE(readRaw(m_dir, "Transcripts.dat"), before);

        store.saveHighlight("LOCAL,10.0.0.1,2026-12-26", 4, true);
        QVERIFY(store.wipeAllData());
        QVERIFY(store.transcriptList().isEmpty());
        // Wiping covers the transcripts only, so the highlights stay.
        QVERIFY(store.hasHighlights("LOCAL,10.0.0.1,2026-12-26"));
        // A wipe also starts the numbering again at 1, unlike deleting single transcripts.
        QCOMPARE(store.createTranscript("again", rows("r")), QString("Depo_1"));
    }

    void highlights()
    {
        const QString id = QStringLiteral("REMOTE,4711,2026-12-26");
        {
            SavedTranscripts store{storage::Storage(m_dir.path())};
            QVERIFY(!store.hasHighlights(id));
            // No map yet: none is made, but the file is written all the same.
            QVERIFY(!QFileInfo::exists(m_dir.filePath("TempHighlights.dat")));
            QVERIFY(store.saveHighlight(id, 3, false));
            QVERIFY(!store.hasHighlights(id));
            // Asked first because an empty list of keys might also come from a file that did not
            // decode.
            QVERIFY(onDisk(m_dir, "TempHighlights.dat").isRecord());
            QCOMPARE(onDisk(m_dir, "TempHighlights.dat").keys(), QStringList());
            QVERIFY(store.saveHighlight(id, 3, true));
            QVERIFY(store.saveHighlight(id, 12, true));
            QVERIFY(store.saveHighlight(id, 3, false));
        }
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QCOMPARE(store.getAllHighlights(id).keys(), QStringList{"12"});
        QCOMPARE(store.getAllHighlights(id)[u"12"], amf::Value(true));
        store.saveHighlight(id, 12, false);
        QVERIFY(store.hasHighlights(id));
        QCOMPARE(store.getAllHighlights(id).keys(), QStringList());
        QCOMPARE(store.getAllHighlights("LOCAL,other").keys(), QStringList());
    }

    void badFileIsSetAsideAndNothingElseLost_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addRow("truncated AMF") << amf::encodeAmf3(amf::Value::record({{"list", amf::Value::list()}})).left(9);
        // The length is given because the text has a zero byte in it, where the constructor would
        // otherwise stop: seven letters and two bytes make 9.
        QTest::addRow("not AMF at all") << QByteArray("garbage\x00\xff", 9);
        // Decodes without error but has the wrong shape, so decoding alone is not enough to accept
        // a file.
        QTest::addRow("an AMF text, not the index") << amf::encodeAmf3(amf::Value("hello"));
        // All four keys are there and of the right kind; only the ids are numbers where texts
        // belong.
        QTest::addRow("an index whose list holds numbers")
            << amf::encodeAmf3(amf::Value::record({{"list", amf::Value::list({1, 2})},
                                                   {"data", amf::Value::record()},
                                                   {"meta", amf::Value::record()},
                                                   {"nextID", 3}}));
    }
    void badFileIsSetAsideAndNothingElseLost()
    {
        QFETCH(QByteArray, content);
        {
            SavedTranscripts store{storage::Storage(m_dir.path())};
            // Leaves a good highlights file next to the bad index, to show that one does not pull
            // down the other.
            store.saveHighlight("LOCAL,h,2026-1-2", 1, true);
        }
        writeRaw(m_dir, "Transcripts.dat", content);
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QCOMPARE(store.loadProblems().size(), 1);
        QVERIFY2(store.loadProblems().at(0).contains("Transcripts.dat"), qPrintable(store.loadProblems().at(0)));
        // The name the bad file gets ends in a part that varies, so it is looked up by pattern.
        const QStringList aside = QDir(m_dir.path()).entryList({"Transcripts.dat.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        // The bad content is kept byte for byte under its new name.
        QCOMPARE(readRaw(m_dir, aside.at(0)), content);
        QVERIFY(store.hasHighlights("LOCAL,h,2026-1-2"));
        // Numbering starts from nothing, even in the case where the rejected index had a nextID of
        // 3.
        QCOMPARE(store.createTranscript("after", rows("r")), QString("Depo_1"));
    }

    void unreadableFileIsNeverReplaced()
    {
        QVERIFY(QDir(m_dir.path()).mkdir("Transcripts.dat")); // present, but no file to read
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QCOMPARE(store.loadProblems().size(), 1);
        QSignalSpy failed(&store, &SavedTranscripts::writeFailed);
        // With the stored index unread, a save would overwrite transcripts that may still be
        // there, so it is refused and reported.
        QCOMPARE(store.createTranscript("t", rows("r")), SavedTranscripts::ERROR_ID);
        QCOMPARE(failed.count(), 1);
        QVERIFY(store.transcriptList().isEmpty());
        // Unlike a file with bad content, one that cannot be read is not even moved aside.
        QVERIFY(QFileInfo(m_dir.filePath("Transcripts.dat")).isDir());
    }

    void failedWriteIsReportedAndUndone()
    {
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QCOMPARE(store.createTranscript("kept", rows("k")), QString("Depo_1"));
        // The file's place is taken by a directory: every write now fails.
        QVERIFY(QFile::remove(m_dir.filePath("Transcripts.dat")));
        // The store is already loaded here, so it has good data in memory to fall back on when its
        // writes fail.
        QVERIFY(QDir(m_dir.path()).mkdir("Transcripts.dat"));
        QSignalSpy failed(&store, &SavedTranscripts::writeFailed);
        QCOMPARE(store.createTranscript("lost", rows("l")), SavedTranscripts::ERROR_ID);
        QVERIFY(!store.updateTranscript("Depo_1", "renamed", rows("l")));
        QVERIFY(!store.deleteTranscript("Depo_1"));
        QVERIFY(!store.wipeAllData());
        // One signal for each failed call: create, update, delete and wipe.
        QCOMPARE(failed.count(), 4);
        QCOMPARE(failed.at(0).at(0).toString(), QString("Transcripts.dat"));
        // Memory still matches the last state written.
        QCOMPARE(store.transcriptList().size(), 1);
        QCOMPARE(store.transcriptList().at(0)[u"label"].toString(), QString("kept"));
        QCOMPARE(store.readTranscript("Depo_1").at(0).rawdata(), QString("k line 0\n"));
        QVERIFY(QDir(m_dir.path()).rmdir("Transcripts.dat"));
        // Depo_2 and not Depo_3: undoing the failed save gave its number back too. The store also
        // writes again once the place is free, without being rebuilt.
        QCOMPARE(store.createTranscript("now", rows("n")), QString("Depo_2"));
    }

    void oneSharedStoreInTheDefaultRoot()
    {
        // Set before the first call of shared() in this program, so that the shared store works in
        // the test directory.
        storage::Storage::setDefaultRoot(m_dir.path());
        SavedTranscripts &store = SavedTranscripts::shared();
        QCOMPARE(&SavedTranscripts::shared(), &store);
        QVERIFY(!QFileInfo::exists(m_dir.filePath("Transcripts.dat"))); // written by the first change
        QCOMPARE(store.createTranscript("shared", rows("s")), QString("Depo_1"));
        QVERIFY(QFileInfo::exists(m_dir.filePath("Transcripts.dat")));
        // Clears the default root again so that it does not go on naming the test directory.
        storage::Storage::setDefaultRoot(QString());
    }

    void rowsInACollectionAreRead()
    {
        const amf::Value row = amf::Value::record(
            {{"linenum", 1}, {"pagenum", 2}, {"xtime", 0}, {"timestamp", "11:00:00"}, {"buffer", "x"}, {"marked", true}});
        // Wraps the rows in an externalizable collection object with the list under "source",
        // where a plain list could stand; reading has to look inside it.
        amf::Value collection = amf::Value::record(QString::fromLatin1(amf::kArrayCollection));
        collection.setExternalizable(true);
        collection.set("source", amf::Value::list({row}));
        // The meta data has a title and no dates, which must not count as a load problem. The
        // nextID of 2 is behind the Depo_5 already held.
        const amf::Value index = amf::Value::record(
            {{"list", amf::Value::list({"Depo_5"})},
             {"data", amf::Value::record({{"Depo_5", collection}})},
             {"meta", amf::Value::record({{"Depo_5", amf::Value::record({{"title", "old"}})}})},
             {"nextID", 2}});
        writeRaw(m_dir, "Transcripts.dat", amf::encodeAmf3(index));
        SavedTranscripts store{storage::Storage(m_dir.path())};
        QVERIFY(store.loadProblems().isEmpty());
        const QList<MobileLineObject> back = store.readTranscript("Depo_5");
        QCOMPARE(back.size(), 1);
        QVERIFY(back[0].marked());
        // An id is never given twice, even when "nextID" fell behind.
        QCOMPARE(store.createTranscript("new", rows("r")), QString("Depo_6"));
    }
};

QTEST_GUILESS_MAIN(TestSavedTranscripts)
#include "tst_SavedTranscripts.moc"
