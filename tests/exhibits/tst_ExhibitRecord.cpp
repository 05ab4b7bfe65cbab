// The exhibit record's readers, the file-storage addresses, the size label and
// the split-status reader: pure rules, as data tables.
#include "exhibits/ExhibitRecord.h"
#include "exhibits/FileSizeLabel.h"
#include "exhibits/FileStorageAddresses.h"
#include "exhibits/SplitStatusReader.h"

#include <QTest>

using amf::Value;

// Each rule has a table of named rows and a slot that checks one row. The split-status reader gets
// a further slot that feeds one answer through it at every possible cut.
class TestExhibitRecord : public QObject {
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void declaredSize_data();
    void declaredSize();
    void pageFileName_data();
    void pageFileName();
    void addresses_data();
    void addresses();
    void sizeLabel_data();
    void sizeLabel();
    void splitStatus_data();
    void splitStatus();
    void splitStatusAtEveryByte();
};

// The "written" column tells whether pages() stores its count in the record. It does so only when
// XF_Pages is absent, counting the pieces of XF_SplitAssets between ", " separators: two of them
// in the first row give 3.
void TestExhibitRecord::pages_data()
{
    QTest::addColumn<Value>("record");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("written");
    QTest::addRow("three split assets give 3 pages, written in")
        << Value::record({{"XF_SplitAssets", "a.png, b.png, c.png"}}) << 3 << true;
    // Without the blank the whole text is one piece, hence 1 page.
    QTest::addRow("a comma without a blank does not split") << Value::record({{"XF_SplitAssets", "a.png,b.png"}}) << 1 << true;
    // A present 0 is an answer of its own, so the two assets are not counted.
    QTest::addRow("0 pages stays 0: still splitting")
        << Value::record({{"XF_Pages", 0}, {"XF_SplitAssets", "a, b"}}) << 0 << false;
    // The count may come as text: "5" is read as 5 and wins over the two assets.
    QTest::addRow("a present count is never recomputed")
        << Value::record({{"XF_Pages", "5"}, {"XF_SplitAssets", "a, b"}}) << 5 << false;
    // Having nothing to count still writes the 0, so from then on the record looks like one that
    // is still splitting.
    QTest::addRow("neither member: 0, written") << Value::record() << 0 << true;
}

void TestExhibitRecord::pages()
{
    QFETCH(Value, record);
    QFETCH(int, pages);
    QFETCH(bool, written);
    // Has to be taken before the first call, because that call may add the member.
    const bool had = record.contains(ExhibitRecord::XF_Pages);
    QCOMPARE(ExhibitRecord::pages(record), pages);
    QCOMPARE(!had && record.contains(ExhibitRecord::XF_Pages), written);
    // The second call finds the count the first one wrote and must agree with it.
    QCOMPARE(ExhibitRecord::pages(record), pages);
}

// An absent size and an unreadable one differ: the first is taken as 1000000, the second as 0.
void TestExhibitRecord::declaredSize_data()
{
    QTest::addColumn<Value>("record");
    QTest::addColumn<qint64>("bytes");
    QTest::addRow("absent counts as 1000000") << Value::record() << qint64(1000000);
    QTest::addRow("a number") << Value::record({{"XF_Filesize", 2048}}) << qint64(2048);
    QTest::addRow("a text is read as a number") << Value::record({{"XF_Filesize", " 4096 "}}) << qint64(4096);
    // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so a narrower type on the
    // way would show here.
    QTest::addRow("5 GB stays 64-bit") << Value::record({{"XF_Filesize", 5.0e9}}) << qint64(5000000000);
    QTest::addRow("not a number counts as 0") << Value::record({{"XF_Filesize", "lots"}}) << qint64(0);
    QTest::addRow("negative counts as 0") << Value::record({{"XF_Filesize", -5}}) << qint64(0);
}

void TestExhibitRecord::declaredSize()
{
    QFETCH(Value, record);
    QFETCH(qint64, bytes);
    QCOMPARE(ExhibitRecord::declaredSize(record), bytes);
}

// The name is the id, an underscore, the page and the extension. An empty result means refused:
// the parts come from the record and end up in a file name, so an id is digits only and an
// extension is short and free of slashes.
void TestExhibitRecord::pageFileName_data()
{
    QTest::addColumn<Value>("id");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");
    // The type is recognised in any letter case. Pages from 1 on are PNG images, while page 0
    // stands for the PDF itself and keeps "pdf".
    QTest::addRow("a PDF's page is a PNG") << Value(42) << "Contract.PDF" << 3 << "42_3.png";
    QTest::addRow("a PDF's document is page 0") << Value("42") << "c.pdf" << 0 << "42_0.pdf";
    QTest::addRow("a photo keeps its extension's case") << Value(7) << "photo.JPG" << 1 << "7_1.JPG";
    // An id may arrive as a double and must not turn into "42.0"; 4.5 below has no whole form and
    // is refused.
    QTest::addRow("a whole double id") << Value(42.0) << "a.png" << 1 << "42_1.png";
    QTest::addRow("a name without a dot is its own extension") << Value(9) << "scan" << 1 << "9_1.scan";
    // Only a PDF has a page 0.
    QTest::addRow("page 0 of an image is refused") << Value(9) << "a.png" << 0 << "";
    QTest::addRow("an id that climbs out is refused") << Value("../../x") << "a.png" << 1 << "";
    QTest::addRow("a signed id is refused") << Value("-4") << "a.png" << 1 << "";
    QTest::addRow("a fractional id is refused") << Value(4.5) << "a.png" << 1 << "";
    // Cut at the last dot this leaves "/a", at the first one "png/../../a". Either way a slash is
    // left and the name is refused.
    QTest::addRow("an extension with a path is refused") << Value(5) << "x.png/../../a" << 1 << "";
    QTest::addRow("an extension with a slash is refused") << Value(5) << "x.pn/g" << 1 << "";
    QTest::addRow("an extension of 11 characters is refused") << Value(5) << "x.abcdefghijk" << 1 << "";
    QTest::addRow("an empty extension is refused") << Value(5) << "x." << 1 << "";
}

void TestExhibitRecord::pageFileName()
{
    QFETCH(Value, id);
    QFETCH(QString, fileName);
    QFETCH(int, page);
    QFETCH(QString, expected);
    QCOMPARE(ExhibitRecord::pageFileName(Value::record({{"XF_ID", id}, {"XFUser_Filename", fileName}}), page), expected);
}

// The addresses are built while the table is filled, so the slot has only to compare two texts.
// The two records differ in nothing but their page count, which isolates the page part of the
// exhibit image address.
void TestExhibitRecord::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    const Value rec = Value::record({{"XF_ID", 42}, {"XF_Filehash", "ab12"}, {"XF_Pages", 3}});
    const Value one = Value::record({{"XF_ID", 42}, {"XF_Filehash", "ab12"}, {"XF_Pages", 1}});
    const QString host = FileStorageAddresses::meetingHost(QStringLiteral("https://"), QStringLiteral("files.example"));
    const FileStorageAddresses meeting(host, QStringLiteral("k1"));
    // The third argument selects My Files, where preview and status leave out the key.
    const FileStorageAddresses myFiles(host, QStringLiteral("k1"), true);
    const FileStorageAddresses oddKey(host, QStringLiteral("a&b=c d"));
    QTest::addRow("preview with the key") << meeting.preview(rec, 2)
        << "https://files.example/nstorage/index.php?action=preview&fid=42&page=2&dskey=k1";
    QTest::addRow("preview in My Files has no key") << myFiles.preview(rec, 1)
        << "https://files.example/nstorage/index.php?action=preview&fid=42&page=1";
    QTest::addRow("download") << meeting.download(rec) << "https://files.example/nstorage/index.php?action=download&fid=42&dskey=k1";
    QTest::addRow("status in My Files") << myFiles.status(rec) << "https://files.example/nstorage/index.php?action=status&fid=42";
    // Same My Files object as above, yet the upload address does carry the key.
    QTest::addRow("upload always carries the key") << myFiles.upload() << "https://files.example/nstorage/index.php?action=upload&dskey=k1";
    // "&" becomes %26, "=" becomes %3D and the blank %20. Unencoded, the key would end after "a"
    // and the rest would read as a parameter of its own.
    QTest::addRow("a key is percent-encoded") << oddKey.download(rec)
        << "https://files.example/nstorage/index.php?action=download&fid=42&dskey=a%26b%3Dc%20d";
    // The same holds for an id: "4&x=1" must stay one value and not add a parameter x.
    QTest::addRow("an id is percent-encoded") << meeting.status(Value::record({{"XF_ID", "4&x=1"}}))
        << "https://files.example/nstorage/index.php?action=status&fid=4%26x%3D1&dskey=k1";
    // This address names the file by its hash, with neither id nor key.
    QTest::addRow("exhibit image of a multi-page file") << meeting.exhibitImage(rec, 3)
        << "https://files.example/nstorage/exhibitImage.php?xf=ab12&page=3";
    QTest::addRow("exhibit image of one page has no page part") << meeting.exhibitImage(one, 1)
        << "https://files.example/nstorage/exhibitImage.php?xf=ab12";
    QTest::addRow("an http data server is raised to https")
        << FileStorageAddresses::meetingHost(QStringLiteral("http://"), QStringLiteral("files.example")) << "https://files.example";
    // The scheme is matched in any letter case, and the trailing slash goes so that a path can be
    // appended without doubling it.
    QTest::addRow("a dashboard address is raised and loses its slash")
        << FileStorageAddresses::dashboardHost(QStringLiteral("HTTP://dash.example/")) << "https://dash.example";
}

void TestExhibitRecord::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(address, expected);
}

// Below 1048576 bytes the size is divided by 1024 and shown in KB, from there on by 1048576 in MB.
// The precision counts significant digits, not decimals, so 512 gives 0.5 and with two digits
// "0.50".
void TestExhibitRecord::sizeLabel_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("label");
    QTest::addRow("512") << qint64(512) << 2 << "0.50 KB";
    QTest::addRow("1536") << qint64(1536) << 2 << "1.5 KB";
    QTest::addRow("10240") << qint64(10240) << 2 << "10 KB";
    // 1000000 / 1024 is 976.56. Three digits before the point do not fit a precision of 2, so the
    // label turns exponential: 9.8e+2.
    QTest::addRow("1000000 goes exponential") << qint64(1000000) << 2 << "9.8e+2 KB";
    QTest::addRow("1048576 is MB") << qint64(1048576) << 2 << "1.0 MB";
    QTest::addRow("0") << qint64(0) << 2 << "0.0 KB";
    QTest::addRow("precision 1 leaves out the point") << qint64(1000000) << 1 << "1e+3 KB";
    // 2560 / 1024 is exactly 2.5. Rounding ties to the even digit would give 2.
    QTest::addRow("a tie goes to the larger") << qint64(2560) << 1 << "3 KB";
    // 1023959 / 1024 is about 999.96, which three digits round up to 1000. That has four digits,
    // so the exponent must be chosen after rounding.
    QTest::addRow("rounding up adds a digit") << qint64(1023959) << 3 << "1.00e+3 KB";
    // 5368709120 / 1048576 is 5120, whose four digits just fit the precision.
    QTest::addRow("5 GB in 64 bits") << qint64(5368709120) << 4 << "5120 MB";
    // 1 / 1024 is 0.0009765625. The leading zeros do not count as digits, so two digits give
    // 0.00098.
    QTest::addRow("one byte") << qint64(1) << 2 << "0.00098 KB";
}

void TestExhibitRecord::sizeLabel()
{
    QFETCH(qint64, bytes);
    QFETCH(int, precision);
    QFETCH(QString, label);
    QCOMPARE(FileSizeLabel::label(bytes, precision), label);
}

namespace {
// Ends with the blank line that closes the head, so what follows it in a row is chunk data.
const QByteArray kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";

// What one answer came to: the percentages of all steps in order, and the outcome of the last
// step.
struct Run {
    QList<double> percentages;
    SplitStatusReader::Outcome outcome = SplitStatusReader::Outcome::Running;
};

// Feeds the arrivals to a single reader, which has to keep unfinished lines and chunks from one
// arrival to the next.
Run readAll(const QList<QByteArray> &arrivals, bool close)
{
    SplitStatusReader reader;
    Run run;
    for (const QByteArray &a : arrivals) {
        const auto step = reader.read(a);
        run.percentages += step.percentages;
        run.outcome = step.outcome;
    }
    // A close matters only while the answer is still running; one that is already complete or
    // failed keeps its outcome.
    if (close && run.outcome == SplitStatusReader::Outcome::Running) {
        const auto step = reader.finish();
        run.percentages += step.percentages;
        run.outcome = step.outcome;
    }
    return run;
}
} // namespace

// In these answers a chunk is its size in hex, a line end, the data and another line end; size 0
// marks the last one. The "close" column tells whether the connection then ends.
void TestExhibitRecord::splitStatus_data()
{
    using O = SplitStatusReader::Outcome;
    QTest::addColumn<QList<QByteArray>>("arrivals");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QList<double>>("percentages");
    QTest::addColumn<int>("outcome");
    QTest::addRow("45 then 100 then the last chunk")
        << QList<QByteArray>{kHead, "2\r\n45\r\n", "3\r\n100\r\n", "0\r\n\r\n"} << true << QList<double>{45, 100} << int(O::Complete);
    QTest::addRow("the head and the first chunk together still count")
        << QList<QByteArray>{kHead + "2\r\n45\r\n", "0\r\n\r\n"} << false << QList<double>{45} << int(O::Complete);
    // Hex a is 10, the length of "  12.5    " with its blanks, which are dropped before the number
    // is read.
    QTest::addRow("chunk sizes are hex")
        << QList<QByteArray>{kHead, "a\r\n  12.5    \r\n0\r\n\r\n"} << false << QList<double>{12.5} << int(O::Complete);
    QTest::addRow("a close before the last chunk is a failure")
        << QList<QByteArray>{kHead, "2\r\n45\r\n"} << true << QList<double>{45} << int(O::Failed);
    QTest::addRow("a close before any answer is a failure") << QList<QByteArray>{} << true << QList<double>{} << int(O::Failed);
    QTest::addRow("an error status is a failure")
        << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"} << true << QList<double>{} << int(O::Failed);
    // 20 would be a valid percentage in a 200 answer, but the status has already decided.
    QTest::addRow("an error answer's chunks are no progress")
        << QList<QByteArray>{"HTTP/1.1 400 Bad\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n20\r\n"} << true << QList<double>{} << int(O::Failed);
    QTest::addRow("a chunk that is no number reports nothing")
        << QList<QByteArray>{kHead, "3\r\nabc\r\n2\r\n60\r\n0\r\n\r\n"} << false << QList<double>{60} << int(O::Complete);
    QTest::addRow("a percentage above 100 is held at 100")
        << QList<QByteArray>{kHead, "3\r\n250\r\n0\r\n\r\n"} << false << QList<double>{100} << int(O::Complete);
    // Hex ffffffffffff is 281474976710655 bytes, a size the reader must not try to collect.
    QTest::addRow("a huge chunk size is refused")
        << QList<QByteArray>{kHead, "ffffffffffff\r\n"} << true << QList<double>{} << int(O::Failed);
    // Hex 50 is 80, so the size is honest. Read as a number the 80 sevens would be held at 100;
    // instead nothing is reported, and the reader still has to skip the data to find the last
    // chunk.
    QTest::addRow("a chunk longer than a percentage reports nothing")
        << QList<QByteArray>{kHead, "50\r\n" + QByteArray(80, '7') + "\r\n0\r\n\r\n"} << false << QList<double>{} << int(O::Complete);
}

void TestExhibitRecord::splitStatus()
{
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(bool, close);
    QFETCH(QList<double>, percentages);
    QFETCH(int, outcome);
    const Run run = readAll(arrivals, close);
    QCOMPARE(run.percentages, percentages);
    QCOMPARE(int(run.outcome), outcome);
}

// Sends the first "cut" bytes one at a time and the rest in one piece. Over the loop this puts a
// border at every place in the head, the size lines and the data, and none may change the result.
void TestExhibitRecord::splitStatusAtEveryByte()
{
    const QByteArray whole = kHead + "2\r\n20\r\n2\r\n40\r\n3\r\n100\r\n0\r\n\r\n";
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        QList<QByteArray> bytes;
        for (char c : whole.left(cut))
            bytes << QByteArray(1, c);
        if (cut < whole.size())
            bytes << whole.mid(cut);
        const Run run = readAll(bytes, true);
        QCOMPARE(run.percentages, (QList<double>{20, 40, 100}));
        QCOMPARE(int(run.outcome), int(SplitStatusReader::Outcome::Complete));
        // Cut short at every byte: never complete.
        const Run shortRun = readAll({whole.left(cut == whole.size() ? cut - 1 : cut)}, true);
        // At the last turn one byte is taken off, so the whole answer is never used here. Even
        // with only the final line feed missing, the close must count as a failure.
        QCOMPARE(int(shortRun.outcome), int(SplitStatusReader::Outcome::Failed));
    }
}

// These rules need no window, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestExhibitRecord)
#include "tst_ExhibitRecord.moc"
