// The export procedure: the document written whole into the storage under a
// cleaned title, then handed to the share sheet.
#include "RecordingShareSheet.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/StenoConverter.h"
#include "transcript/TranscriptExport.h"
#include "transcript/TranscriptFileName.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first line holds an accent, an ampersand and a trailing newline, which the formats treat
// differently. The second is plain, so a document made without the first can be recognised by the
// absence of "Caf".
QList<MobileLineObject> rows()
{
    return {MobileLineObject(amf::Value::record(
                {{"pagenum", 1}, {"linenum", 1}, {"timestamp", "09:30:00"}, {"buffer", "Caf\u00e9 & co\n"}})),
            MobileLineObject(amf::Value::record(
                {{"pagenum", 1}, {"linenum", 2}, {"timestamp", "09:30:05"}, {"buffer", "second"}}))};
}

// A file that cannot be opened gives empty bytes. A check that something is not contained
// therefore needs another check that the file exists.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test that writes makes its own temporary folder, so no exported file carries over from one
// test or data row to the next.
class TestTranscriptExport : public QObject {
    Q_OBJECT

private slots:
    void cleanTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << "Smith v. Jones - Day_2" << "Smith v. Jones - Day_2";
        // Dropping the slashes leaves "....etcpasswd", and dropping the leading dots leaves the
        // rest. The title can thus not lead out of the storage folder.
        QTest::addRow("separators and specials go") << "../../etc/passwd" << "etcpasswd";
        QTest::addRow("back slashes, colons, quotes") << "a\\b:c\"d*e?f<g>h|i" << "abcdefghi";
        // Dots and blanks are stripped from the front as one mixed run, not one kind after the
        // other.
        QTest::addRow("no leading dots or blanks") << " . .hidden" << "hidden";
        QTest::addRow("accented letters stay") << "D\u00e9position M\u00fcller" << "D\u00e9position M\u00fcller";
        // Control characters are removed without a blank in their place, so the letters close up.
        QTest::addRow("control characters go") << "a\nb\tc\x01" << "abc";
        // The slash goes and then the leading dots, which leaves nothing; a fixed name takes over,
        // so a file name is never just an extension.
        QTest::addRow("nothing left") << "../" << "Transcript";
        QTest::addRow("only dots") << "...." << "Transcript";
        QTest::addRow("bounded length") << QString(300, u'x') << QString(TranscriptFileName::kMaxLength, u'x');
        // The cut comes before the "y", and the blank it leaves at the end is trimmed as well.
        // Trimming must therefore follow the cut.
        QTest::addRow("no trailing blank after the cut") << QString(99, u'x') + "  y" << QString(99, u'x');
    }
    void cleanTitle()
    {
        QFETCH(QString, title);
        QTEST(TranscriptFileName::clean(title), "name");
    }

    void writesAndShares_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("expectedStart");
        QTest::addRow("html with time stamps") << "html" << "timestamp" << QByteArray("<html xmlns=");
        QTest::addRow("ptf") << "ptf" << "" << QByteArray("begin=Head\r\n");
        // An empty mode is not handed to the converter as it stands; stampTypeOf() turns it into a
        // stamp type first.
        QTest::addRow("rtf without stamps") << "rtf" << "" << QByteArray("{\\rtf1");
    }
    void writesAndShares()
    {
        QFETCH(QString, ext);
        QFETCH(QString, mode);
        QFETCH(QByteArray, expectedStart);
        QTemporaryDir dir;
        RecordingShareSheet share;
        TranscriptExport exporter(storage::Storage(dir.path()), share);
        const QRect anchor(10, 20, 30, 40);
        // The title loses its leading dots, slash and colon. The date matters only to the PTF and
        // must equal the one used for the expected document further down.
        const auto path = exporter.run(ext, "../Deposition: Smith", rows(), mode, anchor, QDate(2026, 1, 2));
        QVERIFY2(path.ok(), qPrintable(path.ok() ? QString() : path.error()));
        QCOMPARE(*path, QDir(dir.path()).filePath("Deposition Smith." + ext));
        // Exactly one file may remain, so nothing written on the way to the finished document is
        // left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Deposition Smith." + ext});
        QCOMPARE(share.shared.size(), 1);
        QCOMPARE(share.shared[0].path, *path);
        QCOMPARE(share.shared[0].title, "Deposition Smith." + ext);
        // The share sheet gets the same general type for all three formats; the extension tells
        // them apart.
        QCOMPARE(share.shared[0].mimeType, QString("text/*"));
        QCOMPARE(share.shared[0].anchor, anchor);

        const QByteArray written = contents(*path);
        QVERIFY(written.startsWith(expectedStart)); // UTF-8, no byte-order mark
        const StenoConverter writer(rows());
        const QString type = TranscriptExport::stampTypeOf(mode);
        // The expected document comes straight from the converter. What is tested here is that the
        // export adds and loses no bytes on the way to disk, not the formats themselves.
        const QString doc = ext == "html" ? writer.toHtml(type) : ext == "ptf" ? writer.toPtf(QDate(2026, 1, 2))
                                                                              : writer.toRtf(type);
        QCOMPARE(written, doc.toUtf8());
    }

    void sameTitleReplacesOtherFormatStays()
    {
        QTemporaryDir dir;
        RecordingShareSheet share;
        TranscriptExport exporter(storage::Storage(dir.path()), share);
        QVERIFY(exporter.run("rtf", "T", rows(), "timestamp", {}).ok());
        QVERIFY(exporter.run("html", "T", rows(), "timestamp", {}).ok());
        // Same title and format but without the first line, so the file must be replaced and not
        // extended or stored under a second name.
        QVERIFY(exporter.run("html", "T", rows().mid(1), "timestamp", {}).ok());
        // The folder lists by name, which puts the HTML file first. It also shows that both files
        // exist before their contents are searched.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"T.html", "T.rtf"}));
        // The search stops before the accented letter, since that is written as an escape in HTML
        // and RTF.
        QVERIFY(!contents(dir.filePath("T.html")).contains("Caf"));
        QVERIFY(contents(dir.filePath("T.rtf")).contains("Caf"));
        // An unknown format is refused before anything is shared: the count below stays at the
        // three good exports.
        QVERIFY(!exporter.run("exe", "T", rows(), "timestamp", {}).ok());
        QCOMPARE(share.shared.size(), 3);
    }

    void savedTranscriptIsDatedByItsCreation()
    {
        // A transcript made on 9 November 2025 (local time), titled with
        // path parts, as a file from an earlier run holds it.
        QTemporaryDir dir;
        const QDateTime made(QDate(2025, 11, 9), QTime(12, 0, 0));
        // The update is three days after the creation, so a PTF dated by the wrong field would
        // show the 12th and not the 9th.
        amf::Value meta = amf::Value::record({{"dateCreated", amf::Value::date(made)},
                                              {"dateUpdated", amf::Value::date(made.addDays(3))},
                                              {"title", "../evil/..title"}});
        QList<amf::Value> stored;
        for (const MobileLineObject &row : rows()) {
            // breakMLO() turns a line into the form the store keeps, so the hand-made file matches
            // one the store would write.
            stored << SavedTranscripts::breakMLO(row);
        }
        // The id has to stand in all three parts: the list, the data with its lines, and the meta
        // record with its title and dates.
        const amf::Value index = amf::Value::record({{"list", amf::Value::list({"Depo_1"})},
                                                     {"data", amf::Value::record({{"Depo_1", amf::Value::list(stored)}})},
                                                     {"meta", amf::Value::record({{"Depo_1", meta}})},
                                                     {"nextID", 2}});
        const storage::Storage storage(dir.path());
        // The storage is const here, so the write goes through a temporary copy on the same
        // folder. It has to land before the store below looks for the transcript.
        QVERIFY(storage::Storage(storage).writeObject(SavedTranscripts::TRANSCRIPTS_FILE, index).ok());
        SavedTranscripts store(storage);
        RecordingShareSheet share;
        TranscriptExport exporter(storage, share);
        const auto path = exporter.runSaved("ptf", store, "Depo_1", "timestamp", {});
        QVERIFY(path.ok());
        // Only the leading dots go; those inside the name stay: "../evil/..title" becomes
        // "..evil..title" and then "evil..title".
        QCOMPARE(QFileInfo(*path).fileName(), QString("evil..title.ptf"));
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(dir.path()).absolutePath());
        // The day is that of the creation, but the clock time is the first line's stamp, 09:30:00,
        // and not the noon of the creation date.
        QVERIFY2(contents(*path).contains("\r\ndatetime=2025 11 9 09 30 00\r\n"), contents(*path).constData());
        // PTF keeps the accent as plain UTF-8 and the ampersand unescaped, and the newline at the
        // end of the first line's text is gone.
        QVERIFY(contents(*path).contains("\r\n0=Caf\xc3\xa9 & co\r\n1=second\r\n"));
        // An id that the store does not hold fails and exports no empty document.
        QVERIFY(!exporter.runSaved("ptf", store, "Depo_2", "timestamp", {}).ok());
    }
};

// Nothing in these tests draws or lays out text, so a core application without a display is
// enough.
QTEST_GUILESS_MAIN(TestTranscriptExport)
#include "tst_TranscriptExport.moc"
