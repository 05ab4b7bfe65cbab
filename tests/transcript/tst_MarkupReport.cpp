// The markup report: records over marked rows, the report text and the
// shared file.
#include "RecordingShareSheet.h"
#include "transcript/MarkupReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Rows "p:l text" for page p line l, times 10:00:<index>; `marked` names the
// marked row indexes.
QList<MobileLineObject> transcript(const QList<QPair<int, int>> &pageLines, const QList<int> &marked)
{
    QList<MobileLineObject> out;
    for (const auto &[page, line] : pageLines) {
        // The size before appending is the new row's index, which goes into both its text and its
        // time.
        const int i = int(out.size());
        // The control character at the end is there to be dropped: no expected text below contains
        // it.
        MobileLineObject r(amf::Value::record({{"buffer", QStringLiteral("text %1\x01").arg(i)},
                                               {"pagenum", page},
                                               {"linenum", line},
                                               {"timestamp", QStringLiteral("10:00:%1").arg(i, 2, 10, QChar('0'))}}));
        r.setMarked(marked.contains(i));
        out << r;
    }
    return out;
}

// Page p's lines from `from` to `to`, both included; lists for two pages can be added to make a
// transcript that crosses a page boundary.
QList<QPair<int, int>> page(int p, int from, int to)
{
    QList<QPair<int, int>> out;
    for (int l = from; l <= to; ++l) {
        out << qMakePair(p, l);
    }
    return out;
}

// What a data row expects of one MarkupRecord. The markedLineText is missing because records()
// checks only how it begins.
struct R {
    // True on the first record of a run of adjacent marked rows, false on the rest of the run.
    bool header;
    // The marked row's line number on its page, not its index: the first line of page 4 gives 1.
    int line;
    // Runs from this row to the end of its run, so it gets shorter from record to record.
    QString stamp;
    QString text;
};

} // namespace

// Lets Qt Test carry R in the lists that make up a test data column.
Q_DECLARE_METATYPE(R)
Q_DECLARE_METATYPE(MobileLineObject)

class TestMarkupReport : public QObject {
    Q_OBJECT
private slots:
    void records_data()
    {
        QTest::addColumn<QList<MobileLineObject>>("rows");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<R>>("expected");

        QTest::addRow("no marked row gives no record")
            << transcript(page(1, 1, 5), {}) << 2 << 2 << "pagenum" << QList<R>{};
        // Row 0 has nothing above it, so the two lines asked for before it shrink to none and the
        // text starts with the marked row.
        QTest::addRow("first row marked: no lines before, one after")
            << transcript(page(1, 1, 5), {0}) << 2 << 1 << "pagenum"
            << QList<R>{{true, 1, "page 1, line 1", "1  text 0\n2  text 1\n"}};
        QTest::addRow("last row marked: two before, none after")
            << transcript(page(1, 1, 5), {4}) << 2 << 1 << "pagenum"
            << QList<R>{{true, 5, "page 1, line 5", "3  text 2\n4  text 3\n5  text 4\n"}};
        // Only the first record of a run takes the lines before and only the last takes those
        // after. Rows 1 to 3 are marked, so the texts hold rows 0 and 1, then 2, then 3 and 4: put
        // together, each row appears once.
        QTest::addRow("three in a row, time mode, one before and one after")
            << transcript(page(1, 1, 6), {1, 2, 3}) << 1 << 1 << "timestamp"
            << QList<R>{{true, 2, "10:00:01 - 10:00:03", "10:00:00  text 0\n10:00:01  text 1\n"},
                        {false, 3, "10:00:02 - 10:00:03", "10:00:02  text 2\n"},
                        {false, 4, "10:00:03", "10:00:03  text 3\n10:00:04  text 4\n"}};
        QTest::addRow("a run over a page boundary names both pages")
            << transcript(page(3, 26, 28) + page(4, 1, 2), {1, 2, 3}) << 0 << 0 << "pagenum"
            << QList<R>{{true, 27, "page 3, line 27 - page 4, line 1", "27  text 1\n"},
                        {false, 28, "page 3, line 28 - page 4, line 1", "28  text 2\n"},
                        {false, 1, "page 4, line 1", "1  text 3\n"}};
        // Rows 1 and 4 do not touch, so each starts a run of its own with its own header.
        QTest::addRow("a run within a page names its lines only")
            << transcript(page(3, 4, 9), {1, 4}) << 0 << 0 << "pagenum"
            << QList<R>{{true, 5, "page 3, line 5", "5  text 1\n"}, {true, 8, "page 3, line 8", "8  text 4\n"}};
        // The end of the run lies on the same page, so the stamp does not repeat the page.
        QTest::addRow("a run from line 5 to line 8")
            << transcript(page(3, 4, 9), {1, 2, 3, 4}) << 0 << 0 << "pagenum"
            << QList<R>{{true, 5, "page 3, line 5 - line 8", "5  text 1\n"},
                        {false, 6, "page 3, line 6 - line 8", "6  text 2\n"},
                        {false, 7, "page 3, line 7 - line 8", "7  text 3\n"},
                        {false, 8, "page 3, line 8", "8  text 4\n"}};
        // Only two rows exist before the marked one and one after it. The empty mode also takes
        // the stamp column and its blanks off every line.
        QTest::addRow("ten before and ten after take what exists")
            << transcript(page(1, 1, 4), {2}) << 10 << 10 << ""
            << QList<R>{{true, 3, "", "text 0\ntext 1\ntext 2\ntext 3\n"}};
        QTest::addRow("no stamp mode: empty stamps")
            << transcript(page(2, 1, 3), {0, 1}) << 0 << 0 << ""
            << QList<R>{{true, 1, "", "text 0\n"}, {false, 2, "", "text 1\n"}};
        QTest::addRow("negative counts read as none")
            << transcript(page(1, 1, 3), {1}) << -3 << -1 << "pagenum"
            << QList<R>{{true, 2, "page 1, line 2", "2  text 1\n"}};
    }
    void records()
    {
        QFETCH(QList<MobileLineObject>, rows);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, mode);
        QFETCH(QList<R>, expected);
        const QList<MarkupRecord> got = MarkupReport::getStenoMarkupDetails(rows, before, after, mode);
        // Must come before the loop, which indexes the expected list by the number of records got.
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            MarkupRecord want;
            want.showLineHeader = expected[i].header;
            want.origLineNum = expected[i].line;
            want.stamp = expected[i].stamp;
            want.text = expected[i].text;
            // Copied from the result so that the comparison below cannot fail on this field, which
            // the data does not give; its start is checked separately.
            want.markedLineText = got[i].markedLineText;
            QVERIFY2(got[i] == want, qPrintable(got[i].toString() + " != " + want.toString()));
            QVERIFY(got[i].markedLineText.startsWith("text "));
            QCOMPARE(got[i].toRecord()[u"showLineHeader"].toBool(), want.showLineHeader);
        }
    }

    void summary_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("text");
        // Page 2 lines 1..9; rows of lines 5, 6 and 9 marked.
        QTest::addRow("no adjacent lines: no stamps, runs apart by two empty lines")
            << 0 << 0 << "5  text 4\n6  text 5\n\n\n9  text 8\n";
        QTest::addRow("one before and one after: stamp, empty line, lines 4 to 7")
            << 1 << 1
            << "page 2, line 5 - line 6\n\n4  text 3\n5  text 4\n6  text 5\n7  text 6\n"
               "\n\npage 2, line 9\n\n8  text 7\n9  text 8\n";
        // The lines before a run may repeat what an earlier run has shown, marked rows included:
        // here all nine lines appear under both stamps.
        QTest::addRow("ten before and after")
            << 10 << 10
            << "page 2, line 5 - line 6\n\n1  text 0\n2  text 1\n3  text 2\n4  text 3\n5  text 4\n6  text 5\n"
               "7  text 6\n8  text 7\n9  text 8\n\n\npage 2, line 9\n\n1  text 0\n2  text 1\n3  text 2\n4  text 3\n"
               "5  text 4\n6  text 5\n7  text 6\n8  text 7\n9  text 8\n";
    }
    void summary()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, text);
        const auto rows = transcript(page(2, 1, 9), {4, 5, 8});
        const auto records = MarkupReport::getStenoMarkupDetails(rows, before, after, "pagenum");
        // The counts are needed a second time because the summary leaves out the stamps when both
        // are zero.
        QCOMPARE(MarkupReport::summaryText(records, before, after), text);
        QCOMPARE(MarkupReport::adjacentLabel(2, 1), QString("2 Before 1 After"));
    }

    void sharedFileIsCrlfUtf8WithoutBom()
    {
        QTemporaryDir dir;
        RecordingShareSheet sheet;
        const storage::Storage storage(dir.path());
        const QString summary = QString::fromUtf8("Déposition — page 1\n\nnaïve «quoted»\n");
        // The second round meets the file of the first and must replace it, not append to it.
        for (int round = 0; round < 2; ++round) {
            const auto path = MarkupReport::share(storage, sheet, summary, QRect(1, 2, 3, 4));
            // There is an error to read only when there is no path, so the message asks for it
            // only then.
            QVERIFY2(path, qPrintable(path ? QString() : path.error()));
            QFile f(*path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            // The accented letters, dash and quotes are spelled out as UTF-8 bytes, and each line
            // end has become CR LF, the empty line's too.
            QCOMPARE(bytes, QByteArray("D\xc3\xa9position \xe2\x80\x94 page 1\r\n\r\nna\xc3\xafve \xc2\xabquoted\xc2\xbb\r\n"));
            QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
        }
        QCOMPARE(sheet.shared.size(), 2);
        QCOMPARE(sheet.shared[1].title, QString("TranscriptMarkup.txt"));
        QCOMPARE(sheet.shared[1].mimeType, QString("text/*"));
        QCOMPARE(sheet.shared[1].path, dir.filePath("TranscriptMarkup.txt"));
        // The anchor rectangle reaches the share sheet unchanged.
        QCOMPARE(sheet.shared[1].anchor, QRect(1, 2, 3, 4));
    }
};

QTEST_APPLESS_MAIN(TestMarkupReport)
#include "tst_MarkupReport.moc"
