// The Bridge protocol of StenoDataProcessor: commands, line endings,
// deletions, global replacements and refreshes of a time range.
#include "StreamFixture.h"
#include "TestDecoder.h"

#include <QTest>

namespace {

// Frames a command as STX, letter, data, ETX. Each number is cut to one byte and nothing is
// escaped, so a data byte of 2 or 3 looks just like a frame mark.
QByteArray cmd(char letter, std::initializer_list<int> data = {})
{
    QByteArray out;
    out.append('\x02').append(letter);
    for (int b : data) {
        out.append(char(b));
    }
    return out.append('\x03');
}

// The expected time code is (h * 3600 + m * 60 + s) * 100 + f, so T(0, 0, 2, 0) gives 200.
QByteArray T(int h, int m, int s, int f)
{
    return cmd('T', {h, m, s, f});
}

QByteArray N(int n)
{
    return cmd('N', {n});
}

// Each text follows its own length byte: G("no", "yes") is 2 G 2 n o 3 y e s 3. The length 3 here
// has the same value as the closing byte.
QByteArray G(const QByteArray &find, const QByteArray &replacement)
{
    return QByteArray("\x02G") + char(find.size()) + find + char(replacement.size()) + replacement + '\x03';
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Expected lines
// have the form of RecordingListener::describe; a line with no T before it shows the fixed clock
// and time code 0.
class TestBridgeDecoder : public QObject {
    Q_OBJECT

private slots:
    void commands_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("doc");
        QTest::addColumn<QString>("open");

        // The low byte comes first: 44 + 1 * 256 = 300. The closing N(2) stores the line under its
        // old number 1 and numbers the next one.
        QTest::addRow("P with 44 and 1 sets page 300")
            << cmd('P', {44, 1}) + "a" + N(2) << QStringList{"300:1 09:00:00 0 a"} << "";
        QTest::addRow("T 1 2 3 4 gives 01:02:03 and time code 372304")
            << T(1, 2, 3, 4) + "a" + N(2) << QStringList{"1:1 01:02:03 372304 a"} << "";
        // The time code still uses the full values: (123 * 3600 + 4 * 60 + 5) * 100 = 44304500,
        // while "123:04:05" loses its last character.
        QTest::addRow("T keeps the first eight characters of long values")
            << T(123, 4, 5, 0) + "a" + N(2) << QStringList{"1:1 123:04:0 44304500 a"} << "";
        // P finds "a" open and stores it, still under page 1. The N and T behind it find no text
        // and must not add empty lines.
        QTest::addRow("text then P, N and T stores the text once")
            << N(1) + "a" + cmd('P', {2, 0}) + N(1) + T(0, 0, 1, 0) + "b"
            << QStringList{"1:1 09:00:00 0 a"} << "b";
        QTest::addRow("two N in a row store an empty line")
            << N(1) + "a" + N(2) + N(3) + "b" << QStringList{"1:1 09:00:00 0 a", "1:2 09:00:00 0 "} << "b";
        QTest::addRow("F ends a line like N")
            << N(1) + "a" + cmd('F', {7}) + "b" << QStringList{"1:1 09:00:00 0 a"} << "b";
        QTest::addRow("the first commands of a stream store nothing")
            << cmd('P', {5, 0}) + N(1) + cmd('F', {0}) + "x" << QStringList{} << "x";
        // The decoder has to count data bytes by letter; stopping at the first 3 would cut this T
        // short. The time code is (3 * 3600 + 2 * 60 + 3) * 100 + 3 = 1092303.
        QTest::addRow("data bytes may be STX and ETX")
            << N(2) + T(3, 2, 3, 3) + "a" + N(3) << QStringList{"1:2 03:02:03 1092303 a"} << "";
        QTest::addRow("D removes the open line's last character")
            << N(1) + "ab" + cmd('D') << QStringList{} << "a";
        // The line leaves the document when it is reopened, so the document is empty and "a" is
        // the open line.
        QTest::addRow("D at a line start reopens the last line without its last character")
            << N(4) + T(0, 0, 2, 0) + "ab" + N(5) + cmd('D') << QStringList{} << "a";
        QTest::addRow("D with nothing to delete changes nothing")
            << cmd('D') + "x" << QStringList{} << "x";
        QTest::addRow("G replaces the first occurrence in each finished line, not in the open line")
            << N(1) + "no, no" + N(2) + "so no" + N(3) + "no" + G("no", "yes")
            << QStringList{"1:1 09:00:00 0 yes, no", "1:2 09:00:00 0 so yes"} << "no";
        // The length byte says 1, yet the replacement is "bxy", so "cat" becomes "bxyat". The
        // literal is split because C++ would read the letters c and b as further hex digits of
        // \x01.
        QTest::addRow("G takes bytes before its closing 3 into the replacement")
            << N(1) + "cat" + N(2) + QByteArray("\x02G\x01" "c\x01" "bxy\x03") << QStringList{"1:1 09:00:00 0 bxyat"}
            << "";
        QTest::addRow("G naming a file changes nothing")
            << N(1) + "x" + N(2) + G("x", "{FILENAME}") << QStringList{"1:1 09:00:00 0 x"} << "";
        QTest::addRow("G whose find text does not occur changes nothing")
            << N(1) + "x" + N(2) + G("q", "z") << QStringList{"1:1 09:00:00 0 x"} << "";
        // "q" is consumed as the data of Z, and decoding returns to text without waiting for an
        // ETX.
        QTest::addRow("an unknown letter takes one byte; more data is text")
            << QByteArray("\x02Zqrs") << QStringList{} << "rs";
        QTest::addRow("code 233 as a UTF-8 pair")
            << QByteArray("Ren\xc3\xa9") << QStringList{} << "Ren\\xe9";
    }
    void commands()
    {
        QFETCH(QByteArray, stream);
        // A cut at 0 or at the full size makes one packet a bare header; the other cuts also fall
        // inside commands, so a half-read command must survive to the next packet.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            TestDecoder d(Protocol::Bridge, false);
            // Behind a 16-byte header, so that no packet ends the backlog.
            d.feed(QByteArray(16, 'h') + stream.left(cut), 16);
            // The second packet has its own header, and decoding starts behind it; an "h" in the
            // result would mean that header bytes were read as text.
            d.feed(QByteArray(16, 'h') + stream.mid(cut), 16);
            QTEST(d.doc(), "doc");
            QTEST(d.open(), "open");
        }
    }

    void liveModeCalls()
    {
        TestDecoder d(Protocol::Bridge, true);
        // N and T together give one latestInfo, sent before the first character. D takes back the
        // stored line and shows it as open again. G is reported although no finished line is left,
        // and the open "a" is not redrawn.
        d.feed(N(1) + T(0, 0, 1, 0) + "ab" + N(2) + cmd('D') + G("a", "b"));
        QCOMPARE(d.control.calls,
                 QStringList({"latestInfo(00:00:01,100,1,1)", "updateLineData(a)", "updateLineData(ab)",
                              "lineAdd(1:1 00:00:01 100 ab)", "lineRmv()", "updateLineData(a)", "globalReplace(a,b)"}));
    }

    void refresh_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("doc");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("replaceCall");

        // Finished lines at time codes 100, 200 and 300, and an open line at 900. R carries two
        // four-byte times, the start and the end of the range; the lines up to E take the place of
        // those in it.
        const QByteArray three = N(1) + T(0, 0, 1, 0) + "one" + N(2) + T(0, 0, 2, 0) + "two" + N(3) + T(0, 0, 3, 0)
            + "three" + N(4) + T(0, 0, 9, 0) + "open";
        // Here the range is 100 to 300. No N follows "TWO", so E itself finishes that line; the
        // open line at 900 lies outside and comes back.
        QTest::addRow("a range that starts at the first finished line replaces it too")
            << three + cmd('R', {0, 0, 1, 0, 0, 0, 3, 0}) + N(1) + T(0, 0, 1, 0) + "ONE" + N(2) + T(0, 0, 2, 0)
                   + "TWO" + cmd('E')
            << QStringList{"1:1 00:00:01 100 ONE", "1:2 00:00:02 200 TWO", "1:3 00:00:03 300 three"} << "open"
            << "sectionalReplace(100,300,1:1 00:00:01 100 ONE | 1:2 00:00:02 200 TWO)";
        QTest::addRow("the end of the range is not part of it")
            << three + cmd('R', {0, 0, 2, 0, 0, 0, 3, 0}) + N(2) + T(0, 0, 2, 0) + "TWO" + cmd('E')
            << QStringList{"1:1 00:00:01 100 one", "1:2 00:00:02 200 TWO", "1:3 00:00:03 300 three"} << "open"
            << "sectionalReplace(200,300,1:2 00:00:02 200 TWO)";
        QTest::addRow("a range after every line appends")
            << three + cmd('R', {0, 0, 5, 0, 0, 0, 8, 0}) + N(7) + T(0, 0, 5, 0) + "five" + cmd('E')
            << QStringList{"1:1 00:00:01 100 one", "1:2 00:00:02 200 two", "1:3 00:00:03 300 three",
                           "1:7 00:00:05 500 five"}
            << "open" << "sectionalReplace(500,800,1:7 00:00:05 500 five)";
        // The range 300 to 1000 covers the open line at 900. "OPEN" therefore stays open after E
        // instead of being stored, and the call carries it with page 0 to mark it as the live row.
        QTest::addRow("an open line inside the range is dropped and sent as the live row")
            << three + cmd('R', {0, 0, 3, 0, 0, 0, 10, 0}) + N(3) + T(0, 0, 3, 0) + "THREE" + N(4) + T(0, 0, 9, 0)
                   + "OPEN" + cmd('E')
            << QStringList{"1:1 00:00:01 100 one", "1:2 00:00:02 200 two", "1:3 00:00:03 300 THREE"} << "OPEN"
            << "sectionalReplace(300,1000,1:3 00:00:03 300 THREE | 0:4 00:00:09 900 OPEN)";
        // The open line is set aside while "TEN" is written and restored by E, so " on" joins
        // "open".
        QTest::addRow("an open line timed before the range is kept and written on")
            << three + cmd('R', {0, 0, 10, 0, 0, 0, 20, 0}) + N(5) + T(0, 0, 10, 0) + "TEN" + cmd('E') + " on"
            << QStringList{"1:1 00:00:01 100 one", "1:2 00:00:02 200 two", "1:3 00:00:03 300 three",
                           "1:5 00:00:10 1000 TEN"}
            << "open on" << "sectionalReplace(1000,2000,1:5 00:00:10 1000 TEN)";
        QTest::addRow("E without a saved line only ends the refresh")
            << three + cmd('R', {0, 0, 1, 0, 0, 0, 2, 0}) + " more" + cmd('E') + N(5)
            << QStringList{"1:1 00:00:01 100 one", "1:2 00:00:02 200 two", "1:3 00:00:03 300 three",
                           "1:4 00:00:09 900 open more"}
            << "" << "";
        QTest::addRow("a saved line numbered 300 is kept, not taken for a dropped one")
            << [] {
                   QByteArray s;
                   for (int i = 0; i < 299; ++i) {
                       s += "x" + cmd('F', {0});
                   }
                   return s + T(0, 1, 0, 0) + "kept" + cmd('R', {0, 0, 0, 0, 0, 0, 1, 0}) + cmd('F', {0}) + "new"
                       + cmd('E');
               }()
            << QStringList{"1:301 09:00:00 0 new"} << "kept" << "sectionalReplace(0,100,1:301 09:00:00 0 new)";
    }
    void refresh()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, replaceCall);
        TestDecoder d(Protocol::Bridge, true);
        d.feed(stream);
        QTEST(d.doc(), "doc");
        QTEST(d.open(), "open");
        // Joining makes an empty string stand for no call at all, and a second call would add a
        // line and fail the comparison.
        QCOMPARE(d.control.named("sectionalReplace").join(u'\n'), replaceCall);
        // Nothing sent for the text written during the refresh.
        QVERIFY(d.control.calls.filter("THREE").filter("updateLineData").isEmpty());

        // History mode keeps the same document and reports no replacement.
        TestDecoder history(Protocol::Bridge, false);
        // The header keeps the packet at 16 bytes or more, so the backlog does not end here.
        history.feed(QByteArray(16, 'h') + stream, 16);
        QTEST(history.doc(), "doc");
        QTEST(history.open(), "open");
        QCOMPARE(history.control.named("sectionalReplace"), QStringList());
    }

    void recordedSessionInEverySplit()
    {
        const QByteArray stream = fixture::readHex(QStringLiteral("bridge-session.hex"));
        QStringList expected = fixture::readLines(QStringLiteral("bridge-session.lines"), "09:00:00");
        // The last recorded line is the one still open at the end of the stream. It must come off
        // first, since checkEverySplit compares finished lines only.
        const QString open = expected.takeLast();
        checkEverySplit(Protocol::Bridge, stream, expected);

        TestDecoder whole(Protocol::Bridge, true);
        whole.feed(stream);
        // Only the text comes from the decoder; page, line and time are fixed here, with 10:33:00
        // as 37980 * 100 = 3798000.
        QCOMPARE(QStringLiteral("open 13:1 10:33:00 %1 ").arg(3798000) + whole.open(), open);
        QCOMPARE(whole.control.named("globalReplace"), QStringList{"globalReplace(train,tram)"});
        // The range runs from 10:31:00 to 10:31:10, and a single line replaces what was in it.
        QCOMPARE(whole.control.named("sectionalReplace"),
                 QStringList{"sectionalReplace(3786000,3787000,12:2 10:31:00 3786000 A.  Yes, I did so.)"});
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBridgeDecoder)
#include "tst_BridgeDecoder.moc"
