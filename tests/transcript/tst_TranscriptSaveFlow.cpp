// The save flow of the transcript screens over a real store and a recording
// share sheet; the highlight ids and the pruning of past days' marks.
#include "RecordingShareSheet.h"
#include "transcript/HighlightId.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/TranscriptExport.h"
#include "transcript/TranscriptReaderModel.h"
#include "transcript/TranscriptSaveFlow.h"
#include "transcript/TranscriptTitle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = TranscriptSaveFlow::Outcome::Kind;
using Screen = TranscriptSaveFlow::Screen;

// Makes n lines on page 1. Each text carries its index from 0 and a word with accents, so a stored
// or exported line can be recognised; no stamp or mark is set.
QList<MobileLineObject> lines(int n, const QString &tag = "line")
{
    QList<MobileLineObject> out;
    for (int i = 0; i < n; ++i) {
        out << MobileLineObject(amf::Value::record(
            {{"buffer", QStringLiteral("%1 %2 déjà").arg(tag).arg(i)}, {"pagenum", 1}, {"linenum", i + 1}}));
    }
    return out;
}

} // namespace

// All tests share one folder, so they depend on init() to start from an empty store.
class TestTranscriptSaveFlow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Each call makes a new object on the same folder. A store and an exporter built from separate
    // calls thus meet in the files on disk.
    storage::Storage storage() const { return storage::Storage(m_dir.path()); }

private slots:
    // Qt Test calls this before each test and before each data row, so ids start again at Depo_1.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Folders are listed too, because one test puts a folder in place of the store's file.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The casts give both branches the type void, as the conditional operator needs
            // matching types, and drop the results.
            QFileInfo(m_dir.filePath(name)).isDir() ? (void)QDir(m_dir.filePath(name)).removeRecursively()
                                                    : (void)QFile::remove(m_dir.filePath(name));
        }
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        QTest::addRow("slash colon question mark") << "a/b:c?d" << "abcd";
        // The ampersand and the inner blank are kept; only the colon and the percent sign are
        // dropped.
        QTest::addRow("percent and colon") << "Q&A: 50%" << "Q&A 50";
        QTest::addRow("every dropped character") << "/\\:*?\"<>|%@x" << "x";
        // Nothing is left of the title, so it falls back to the default made from the date passed
        // to currentTitle().
        QTest::addRow("only dropped characters fall back to the default") << "%%//@" << "Transcript_2026_03_04";
    }
    void cleaning()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        SavedTranscripts store{storage()};
        TranscriptSaveFlow flow(Screen::LocalRealtime, store);
        RecordingShareSheet sheet;
        TranscriptExport exporter(storage(), sheet);
        QCOMPARE(flow.currentTitle(QDate(2026, 3, 4)), QString("Transcript_2026_03_04"));
        // The empty choice means that the dialog was closed without picking an action.
        flow.commit(typed, QString(), lines(1), "pagenum", exporter, {});
        QCOMPARE(flow.currentTitle(QDate(2026, 3, 4)), current);
        QVERIFY(store.transcriptList().isEmpty()); // no choice: only the title is taken
    }

    void choicesByScreen()
    {
        SavedTranscripts store{storage()};
        // The remote pane offers both actions, the local screen no export and the reader no save.
        QVERIFY(TranscriptSaveFlow(Screen::RemotePane, store).allowSave());
        QVERIFY(TranscriptSaveFlow(Screen::RemotePane, store).allowExport());
        QVERIFY(!TranscriptSaveFlow(Screen::LocalRealtime, store).allowExport());
        QVERIFY(!TranscriptSaveFlow(Screen::Reader, store).allowSave());
        RecordingShareSheet sheet;
        TranscriptExport exporter(storage(), sheet);
        TranscriptSaveFlow local(Screen::LocalRealtime, store);
        // The rule holds in commit() as well as in the flags: a choice the screen does not offer
        // does nothing and reports Nothing.
        QCOMPARE(local.commit("t", TranscriptSaveFlow::EXPORT_RTF, lines(1), "", exporter, {}).kind, Kind::Nothing);
        QVERIFY(sheet.shared.isEmpty());
    }

    // Saves store under a new id, then update it; the notice comes only with
    // a landed write, and a failed one keeps the old state and says why.
    void saveThenUpdateAndFailure()
    {
        SavedTranscripts store{storage()};
        RecordingShareSheet sheet;
        TranscriptExport exporter(storage(), sheet);
        TranscriptSaveFlow flow(Screen::RemotePane, store);
        auto rows = lines(3);
        // The notice goes between real lines, so the filter must work at any position and not just
        // at the start.
        rows.insert(1, TranscriptSaveFlow::feedDisabledRow());
        auto out = flow.commit("a/b:c", TranscriptSaveFlow::SAVE, rows, "pagenum", exporter, {});
        QCOMPARE(out.kind, Kind::Saved);
        QCOMPARE(out.message, QString("Transcript saved."));
        const QString id = flow.storeId();
        QCOMPARE(id, QString("Depo_1"));
        QCOMPARE(store.transcriptList().first()[u"label"].toString(), QString("abc"));
        // The notice row is not a transcript line.
        QCOMPARE(store.readTranscript(id).size(), 3);

        // The file turned into a folder: the write cannot land.
        QVERIFY(QFile::remove(m_dir.filePath("Transcripts.dat")));
        // A folder under the file's name makes the write fail without touching file permissions.
        QVERIFY(QDir(m_dir.path()).mkdir("Transcripts.dat"));
        // Although the write fails, the flow keeps the new title; the store still shows the old
        // label and the three old lines.
        out = flow.commit("renamed", TranscriptSaveFlow::SAVE, lines(5), "pagenum", exporter, {});
        QCOMPARE(out.kind, Kind::Failed);
        QVERIFY2(out.message.contains("Transcripts.dat"), qPrintable(out.message));
        QCOMPARE(store.readTranscript(id).size(), 3);
        QCOMPARE(store.transcriptList().first()[u"label"].toString(), QString("abc"));

        QVERIFY(QDir(m_dir.filePath("Transcripts.dat")).removeRecursively());
        // save() takes no title and uses the one held since the failed commit, so the label
        // becomes "renamed". The id is unchanged, as this updates the same transcript.
        out = flow.save(lines(5));
        QCOMPARE(out.kind, Kind::Saved);
        QCOMPARE(flow.storeId(), id);
        QCOMPARE(store.readTranscript(id).size(), 5);
        QCOMPARE(store.transcriptList().first()[u"label"].toString(), QString("renamed"));
    }

    void fullStoreNeedsRoomFirst()
    {
        SavedTranscripts store{storage()};
        // Fills the store to its limit, with ids Depo_1 to Depo_10.
        for (int i = 0; i < store.maxTranscripts(); ++i) {
            QVERIFY(store.createTranscript(QString::number(i), lines(1)) != SavedTranscripts::ERROR_ID);
        }
        TranscriptSaveFlow flow(Screen::RemotePane, store);
        // A full store is reported before anything is written, and the flow gets no id. The caller
        // has to make room and then call storeNow().
        QCOMPARE(flow.save(lines(2)).kind, Kind::NeedsRoom);
        QVERIFY(flow.storeId().isEmpty());
        // The delete dialog deleted one; the save goes on.
        QVERIFY(store.deleteTranscript("Depo_4"));
        const auto out = flow.storeNow(lines(2));
        QCOMPARE(out.kind, Kind::Saved);
        // Ids are not used again: the gap left by Depo_4 stays and the count goes on to 11.
        QCOMPARE(flow.storeId(), QString("Depo_11"));
        // The tenth transcript is this screen's: later saves update it.
        QCOMPARE(store.transcriptList().size(), 10);
        // The store is full again, but an update needs no room, so the save goes through for a
        // transcript the flow already owns.
        QCOMPARE(flow.save(lines(4)).kind, Kind::Saved);
        QCOMPARE(store.readTranscript("Depo_11").size(), 4);
        // Its stored copy deleted meanwhile: the store is not full, it is stored anew.
        QVERIFY(store.deleteTranscript("Depo_11"));
        // The flow still holds Depo_11, which is gone. It notices this and creates a new entry,
        // for which the deletion left room.
        QCOMPARE(flow.save(lines(1)).kind, Kind::Saved);
        QCOMPARE(flow.storeId(), QString("Depo_12"));
    }

    void exportsGoToTheShareSheet_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("file");
        QTest::addRow("html") << TranscriptSaveFlow::EXPORT_HTML << "abc.html";
        QTest::addRow("ptf") << TranscriptSaveFlow::EXPORT_PTF << "abc.ptf";
        QTest::addRow("rtf") << TranscriptSaveFlow::EXPORT_RTF << "abc.rtf";
    }
    void exportsGoToTheShareSheet()
    {
        QFETCH(QString, choice);
        QFETCH(QString, file);
        SavedTranscripts store{storage()};
        RecordingShareSheet sheet;
        TranscriptExport exporter(storage(), sheet);
        TranscriptSaveFlow flow(Screen::RemotePane, store);
        auto rows = lines(2);
        // Placed first, where it would become the first line of the exported document.
        rows.prepend(TranscriptSaveFlow::feedDisabledRow());
        const auto out = flow.commit("a/b:c", choice, rows, "pagenum", exporter, QRect(5, 5, 10, 10));
        QCOMPARE(out.kind, Kind::Exported);
        QCOMPARE(sheet.shared.size(), 1);
        QCOMPARE(sheet.shared[0].title, file);
        QFile f(out.path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The notice is searched for in the raw bytes; its words are plain ASCII, so no format's
        // escaping could hide them.
        QVERIFY(!bytes.contains("feed is currently disabled"));
        QVERIFY(bytes.contains("line 1"));
        // An export does not save: the remote pane's transcript is still not in the store.
        QVERIFY(store.transcriptList().isEmpty());
    }

    void readerWritesBackATitleBeforeExporting()
    {
        SavedTranscripts store{storage()};
        const QString id = store.createTranscript("Stored", lines(2));
        RecordingShareSheet sheet;
        TranscriptExport exporter(storage(), sheet);
        TranscriptSaveFlow flow(Screen::Reader, store);
        // Ties the flow to a stored id and remembers its title, which is what an empty title falls
        // back to later.
        flow.openStored(id, "Stored");
        QCOMPARE(flow.currentTitle(), QString("Stored"));
        auto rows = store.readTranscript(id);
        rows[1].setMarked(true);
        // The changed title makes the reader write title and lines back first, so the mark set
        // above reaches the store although only an export was chosen.
        const auto out = flow.commit("a/b:c", TranscriptSaveFlow::EXPORT_RTF, rows, "", exporter, {});
        QCOMPARE(out.kind, Kind::Exported);
        QCOMPARE(store.transcriptList().first()[u"label"].toString(), QString("abc"));
        QVERIFY(store.readTranscript(id)[1].marked());
        QCOMPARE(sheet.shared[0].title, QString("abc.rtf"));
        // A title that cleans down to nothing brings back the opened title.
        QCOMPARE(flow.commit("::", QString(), rows, "", exporter, {}).kind, Kind::Nothing);
        // The fallback is the title the transcript was opened with, not the "abc" committed since,
        // nor the dated default of a new transcript.
        QCOMPARE(flow.currentTitle(), QString("Stored"));
        QCOMPARE(store.transcriptList().first()[u"label"].toString(), QString("Stored"));
        // An unchanged title writes nothing.
        const QDateTime updated = store.getTranscriptMeta(id)[u"dateUpdated"].toDateTime();
        // A few milliseconds must pass, or a needless write could carry the same time as the one
        // before and go unnoticed.
        QTest::qWait(5);
        flow.commit("Stored", QString(), rows, "", exporter, {});
        QCOMPARE(store.getTranscriptMeta(id)[u"dateUpdated"].toDateTime(), updated);
        // The save choice is not the reader's.
        QCOMPARE(flow.commit("Stored", TranscriptSaveFlow::SAVE, rows, "", exporter, {}).kind, Kind::Nothing);
    }

    // The reader takes rows in the stored form ("marked") and in the line
    // record's keyed form ("isMarked"); its view data keeps marks and title.
    void readerRowsAndViewData()
    {
        // The store holds two lines and the view data three, so the count after the write back
        // shows which of them was kept.
        SavedTranscripts store{storage()};
        const QString id = store.createTranscript("T", lines(2));
        const amf::Value data = amf::Value::record(
            {{"ac_Content", amf::Value::list({amf::Value::record({{"buffer", "a"}, {"marked", true}}),
                                              amf::Value::record({{"buffer", "b"}, {"isMarked", true}}),
                                              amf::Value::record({{"buffer", "c"}})})},
             {"s_ID", id},
             {"s_Title", "T"}});
        TranscriptReaderModel reader(store, data);
        QList<MobileLineObject> rows = reader.openedRows();
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].marked() && rows[1].marked() && !rows[2].marked());
        // One mark is taken away and one kept, so both changes can be followed through the store
        // and the view data.
        rows[0].setMarked(false);
        QCOMPARE(reader.writeBack(rows).kind, Kind::Saved);
        QCOMPARE(store.readTranscript(id).size(), 3);
        QVERIFY(!store.readTranscript(id)[0].marked() && store.readTranscript(id)[1].marked());
        // The view data made by one reader must open another with the same state, since this is
        // how marks outlive the screen.
        const TranscriptReaderModel again(store, reader.viewData(rows));
        QVERIFY(again.openedRows()[1].marked() && !again.openedRows()[0].marked());
        QCOMPARE(again.storedTitle(), QString("T"));
        // Writing back over an id that is no longer listed fails and says so.
        QVERIFY(store.deleteTranscript(id));
        // The reader does not create a new entry for a deleted transcript, unlike save() on the
        // remote pane.
        QCOMPARE(reader.writeBack(rows).kind, Kind::Failed);
    }

    void highlightIds()
    {
        // Month and day are written without padding: 4 March 2026 becomes 2026-3-4.
        QCOMPARE(HighlightId::remote("4711", QDate(2026, 3, 4)), QString("REMOTE,4711,2026-3-4"));
        QCOMPARE(HighlightId::local("10.0.0.5", QDate(2026, 12, 26)), QString("LOCAL,10.0.0.5,2026-12-26"));
        // The day is what follows the last comma, so colons in an address or further commas in the
        // middle do no harm. Padded and unpadded dates are both read.
        QCOMPARE(HighlightId::dayOf("LOCAL,fe80::1,2026-3-4"), QDate(2026, 3, 4));
        QCOMPARE(HighlightId::dayOf("REMOTE,a,b,2026-03-04"), QDate(2026, 3, 4));
        // A word, an id without commas and a month 13 all give an invalid date, which the pruning
        // has to treat as unknown.
        QVERIFY(!HighlightId::dayOf("REMOTE,7,yesterday").isValid());
        QVERIFY(!HighlightId::dayOf("no date").isValid());
        QVERIFY(!HighlightId::dayOf("LOCAL,h,2026-13-1").isValid());
    }

    void pastDaysArePruned()
    {
        SavedTranscripts store{storage()};
        // saveHighlight() is given no date, so the ids are built around the real current day.
        const QDate today = QDate::currentDate();
        const QString old = HighlightId::local("h", today.addDays(-1));
        const QString older = HighlightId::remote("9", today.addYears(-1));
        const QString odd = QStringLiteral("REMOTE,9,someday");
        QVERIFY(store.saveHighlight(old, 1, true));
        QVERIFY(store.saveHighlight(older, 2, true));
        // Each write keeps the map it writes, and drops the other past ones.
        QVERIFY(!store.hasHighlights(old));
        QVERIFY(store.hasHighlights(older));
        // An id without a readable date is stored like the others, and its write drops the
        // year-old map that the write before had kept.
        QVERIFY(store.saveHighlight(odd, 3, true));
        QVERIFY(!store.hasHighlights(older));
        const QString now = HighlightId::local("h", today);
        QVERIFY(store.saveHighlight(now, 4, true));
        // A map whose day cannot be read is never taken for a past one, so it survives the write
        // for today.
        QVERIFY(store.hasHighlights(odd));
        // Brings the old map back, as the map being written is spared. The explicit pruning after
        // it spares no past day.
        QVERIFY(store.saveHighlight(older, 2, true));
        QVERIFY(store.pruneHighlights(today));
        QVERIFY(!store.hasHighlights(older));
        // A second store on the same folder shows that the pruning reached the disk and not just
        // the first store's memory.
        SavedTranscripts reread{storage()};
        QVERIFY(reread.hasHighlights(now));
        QVERIFY(reread.hasHighlights(odd));
        QVERIFY(!reread.hasHighlights(older));
    }
};

QTEST_MAIN(TestTranscriptSaveFlow)
#include "tst_TranscriptSaveFlow.moc"
