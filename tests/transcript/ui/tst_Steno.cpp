// The transcript control's operations: numbering in pages of 28, the live
// row, the history and what waits for it, withdrawals and replacements, and
// the recorded sessions fed through the decoder into the control.
#include "../../realtime/StreamFixture.h"
#include "ControlFixture.h"
#include "storage/Storage.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/ui/StenoView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Frames one message: the start byte 2, the letter, the data bytes and the end byte 3. For example
// bridge('N', {12}) gives the four bytes 02 4E 0C 03. Plain text between messages is appended by
// the caller, outside any frame.
QByteArray bridge(char letter, std::initializer_list<int> data = {})
{
    QByteArray out("\x02");
    out.append(letter);
    // Each number is cut to a single byte, so callers keep to 0 to 255. A 0 is kept, because it
    // goes in as a char and not as part of a C string, and the page and time data rely on that.
    for (int b : data) {
        out.append(char(b));
    }
    return out.append('\x03');
}

// Finished rows as "time xtime text", then the open line as "open text".
QStringList finishedAndOpen(const StenoLineModel &m)
{
    // The last row is the live one and is kept apart from the finished rows. On an empty model the
    // loop does not run and the result is the single entry "open " with no text.
    QStringList out;
    for (int i = 0; i + 1 < m.length(); ++i) {
        out << QStringLiteral("%1 %2 %3").arg(m.at(i).timestamp()).arg(m.at(i).xtime()).arg(RecordingListener::escaped(m.at(i).rawdata()));
    }
    out << QStringLiteral("open ") + RecordingListener::escaped(m.isEmpty() ? QString() : m.last().rawdata());
    return out;
}
// Gives the decoder's document in the same form as finishedAndOpen gives the control's rows, so
// one QCOMPARE of the two lists checks times, texts and the open line together.
QStringList docAndOpen(const StenoDataProcessor &d, bool bridgeProtocol)
{
    QStringList out;
    for (const LineObject &l : d.docData()) {
        out << QStringLiteral("%1 %2 %3").arg(l.timestamp()).arg(l.xtime()).arg(RecordingListener::escaped(l.rawdata()));
    }
    // The open line is kept as raw bytes. On the Bridge protocol they read directly as Latin-1,
    // while CaseView bytes must first be turned into their display text. Trailing blanks are cut
    // because the control's live row drops them too.
    const QString open = bridgeProtocol ? QString::fromLatin1(d.lineBuffer()) : StenoDataProcessor::caseviewDisplay(d.lineBuffer());
    out << QStringLiteral("open ") + RecordingListener::escaped(MobileLineObject::rtrim(open));
    return out;
}

// Gives the tests an owner they can build without arguments. A control created with it as owner
// finds the mark store and the highlight key through it.
class OwnerScreen : public StenoView {
public:
    OwnerScreen() : StenoView(QStringLiteral("test.Owner")) {}
};
// An owner screen whose marks go to a store in a throw-away folder.
struct StoringOwner {
    // The order of the members matters. The folder must exist before the store opens in it, and on
    // the way out the owner goes first, then the store, and the folder is removed last.
    QTemporaryDir dir;
    SavedTranscripts store{storage::Storage(dir.path())};
    OwnerScreen owner;
    StoringOwner()
    {
        // The owner holds a plain pointer to a member of this same object, so a StoringOwner has
        // to stay where it was built for as long as a control uses the owner.
        owner.st_Save = &store;
        // The key the marks are stored under. Tests pass this same string to saveHighlight and
        // getAllHighlights, so they read and write the marks the control sees.
        owner.s_HighlightID = QStringLiteral("LOCAL,127.0.0.1,2026-12-26");
    }
};
} // namespace

// Each test builds its own ControlFixture, which installs its virtual clock globally and
// uninstalls it when destroyed. Two fixtures alive at once would compete for that one place, so a
// test that needs several controls makes them one after another.
class TestSteno : public QObject {
    Q_OBJECT

private slots:
    void numbering_data()
    {
        QTest::addColumn<QList<int>>("pages"); // the sender's page of each finished line
        QTest::addColumn<QStringList>("numbers"); // page:line of each finished row
        QTest::addRow("after a clear, page 3 numbers from 1")
            << QList<int>{3, 3} << QStringList{"3:1", "3:2"};
        // All 29 lines carry page 5. The labels run from 5:1 to 5:28 and then 5:1 comes a second
        // time, because the wrap restarts the line number without touching the page.
        QList<int> page5(29, 5);
        QStringList n5;
        for (int i = 1; i <= 28; ++i) {
            n5 << QStringLiteral("5:%1").arg(i);
        }
        QTest::addRow("the 29th line on an unchanged page is 1 again") << page5 << (n5 + QStringList{"5:1"});
        // Here the wrap after 28 lines and the sender's change to page 6 fall on the same line.
        // The number must restart once, giving 6:1.
        QList<int> next = QList<int>(28, 5) << 6;
        QTest::addRow("the 29th line on the next page is 1") << next << (n5 + QStringList{"6:1"});
        QTest::addRow("a new sender page restarts at 1") << QList<int>{2, 2, 4} << QStringList{"2:1", "2:2", "4:1"};
    }
    void numbering()
    {
        QFETCH(QList<int>, pages);
        QFETCH(QStringList, numbers);
        ControlFixture f;
        // The clear leaves one empty live row. The first lineAdd finishes that row and opens the
        // next, which is why n added lines give n + 1 rows.
        f.steno.clearStenoText();
        QCOMPARE(f.steno.rows()->length(), 1);
        for (int p : pages) {
            // The sender's own line number is 17 for every line. None of the expected labels
            // contains it, which shows that the control counts the lines itself and takes just the
            // page from the sender.
            f.steno.lineAdd(ControlFixture::line(QStringLiteral("x"), p, 17));
        }
        QStringList got;
        for (int i = 0; i + 1 < f.steno.rows()->length(); ++i) {
            got << QStringLiteral("%1:%2").arg(f.steno.rows()->at(i).page()).arg(f.steno.rows()->at(i).lnum());
        }
        QCOMPARE(got, numbers);
        QCOMPARE(f.steno.rows()->last().rawdata(), QString()); // a fresh live row
    }

    // History lines on one page are numbered straight through, here up to 30, while lines that
    // arrive afterwards follow the wrap at 28 again.
    void historyPagesHaveNoWrap()
    {
        ControlFixture f;
        QList<LineObject> h;
        for (int i = 0; i < 30; ++i) {
            h << ControlFixture::line(QStringLiteral("h%1").arg(i), 7);
        }
        f.steno.historyLineData(h);
        // Thirty history lines and the live row that follows them.
        QCOMPARE(f.steno.rows()->length(), 31);
        QCOMPARE(f.steno.rows()->at(29).lnum(), 30);
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("a"), 7));
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("b"), 7));
        // The live row left by the history already stood as number 31, and "a" finishes that row
        // in place. The row opened after it is past 28 and so starts at 1, which "b" then takes
        // over.
        QCOMPARE(f.steno.rows()->at(30).lnum(), 31);
        QCOMPARE(f.steno.rows()->at(31).lnum(), 1);
    }

    // Between beginHistory and the answer, added lines go to a buffer and the rows stay as they
    // were. The answer rebuilds the rows and then adds what the buffer holds beyond it.
    void linesWaitForTheHistory()
    {
        ControlFixture f;
        f.steno.clearStenoText();
        f.steno.beginHistory();
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("old two"), 1, 2));
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("new one"), 1, 3));
        QCOMPARE(f.steno.rows()->length(), 1);
        QCOMPARE(f.steno.bufferedCount(), 2);
        // "old two" is both in the history and in the buffer, and must show once. "new one" is in
        // the buffer alone, so it follows the history lines.
        f.steno.historyLineData({ControlFixture::line(QStringLiteral("old one"), 1), ControlFixture::line(QStringLiteral("old two"), 1)});
        QCOMPARE(f.texts(), (QStringList{"old one", "old two", "new one", ""}));
        QVERIFY(!f.steno.historyPending());
        // A later history does not bring the buffered lines back.
        f.steno.historyLineData({ControlFixture::line(QStringLiteral("old one"), 1)});
        QCOMPARE(f.texts(), (QStringList{"old one", ""}));
    }

    void aFailedOrSilentHistoryEndsItsWait_data()
    {
        QTest::addColumn<bool>("fault");
        QTest::addRow("the call fails") << true;
        QTest::addRow("the call never answers") << false;
    }
    // Both endings must release the buffered lines, or text received during the wait would never
    // show. The fault does it at once, the silent call when the time limit is reached.
    void aFailedOrSilentHistoryEndsItsWait()
    {
        QFETCH(bool, fault);
        ControlFixture f;
        f.steno.clearStenoText();
        f.steno.beginHistory();
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("one"), 1));
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("two"), 1));
        if (fault) {
            f.steno.historyFault();
        } else {
            // One millisecond before the limit the wait still holds, and the next one ends it, so
            // the limit itself is checked and not just some time after it.
            f.clock.advance(Steno::kHistoryTimeoutMs - 1);
            QVERIFY(f.steno.historyPending());
            f.clock.advance(1);
        }
        QVERIFY(!f.steno.historyPending());
        // The buffered lines are numbered as if they had arrived normally. The third entry is the
        // empty live row, whose text after the blank is empty.
        QCOMPARE(f.rows(), (QStringList{"1:1 one", "1:2 two", "1:3 "}));
        // With the wait over, a line no longer goes to the buffer. It finishes the live row at
        // index 2 directly.
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("three"), 1));
        QCOMPARE(f.texts().at(2), QStringLiteral("three"));
    }

    void theBufferIsBounded()
    {
        ControlFixture f;
        f.steno.clearStenoText();
        f.steno.beginHistory();
        // The loop runs kMaxBuffered + 1 times, one line more than the buffer may hold. That extra
        // line ends the wait without an answer, and no line is lost: kMaxBuffered + 1 finished
        // rows and the live row make kMaxBuffered + 2.
        for (int i = 0; i <= Steno::kMaxBuffered; ++i) {
            f.steno.lineAdd(ControlFixture::line(QStringLiteral("l"), 1));
        }
        QVERIFY(!f.steno.historyPending());
        QCOMPARE(f.steno.rows()->length(), Steno::kMaxBuffered + 2);
    }

    void liveText()
    {
        ControlFixture f;
        f.steno.updateLineData(QStringLiteral("ignored")); // empty list
        QCOMPARE(f.steno.rows()->length(), 0);
        f.steno.addLiveLine();
        QSignalSpy changed(f.steno.rows(), &QAbstractItemModel::dataChanged);
        // The line number comes before the page in this call: 9 and 4 show as "4:9". The values
        // reach the live row together with its text.
        f.steno.latestInfo(QStringLiteral("10:01:02"), 500, 9, 4);
        f.steno.updateLineData(QStringLiteral("Hello   "));
        // The first text was already stored as "Hello" without its trailing blanks, so this one
        // changes nothing and must not raise a second dataChanged.
        f.steno.updateLineData(QStringLiteral("Hello"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.rows(), QStringList{"4:9 Hello"});
        QCOMPARE(f.steno.rows()->last().timestamp(), QStringLiteral("10:01:02"));
    }

    void marksFollowTheirLines()
    {
        ControlFixture f;
        f.steno.clearStenoText();
        // Leaves row 0 finished and row 1 live, so the mark set below goes on the live row.
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("a"), 1));
        // A marked live row passes its mark to the finished line.
        f.steno.rows()->update(1, [](MobileLineObject &r) { r.setMarked(true); });
        f.steno.updateLineData(QStringLiteral("b"));
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("b"), 1));
        QCOMPARE(f.rows(), (QStringList{"1:1 a", "1:2 b*", "1:3 "}));
        // A marked live row withdrawn: the line written again gets the mark.
        f.steno.rows()->update(2, [](MobileLineObject &r) { r.setMarked(true); });
        // Removes the marked live row and makes "b" the live row again, with its old number 2.
        f.steno.lineRmv();
        QCOMPARE(f.steno.counterLine(), 2);
        // Takes the mark off "b" itself. The mark seen at the end can then come just from the
        // withdrawn live row, which the control has to remember across the withdrawal.
        f.steno.rows()->update(1, [](MobileLineObject &r) { r.setMarked(false); });
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("b again"), 1));
        QCOMPARE(f.rows(), (QStringList{"1:1 a", "1:2 b again*", "1:3 "}));
    }

    void withdrawingTheOnlyRowKeepsALiveRow()
    {
        ControlFixture f;
        f.steno.lineRmv();
        QCOMPARE(f.steno.rows()->length(), 1);
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("x"), 2));
        QCOMPARE(f.rows().first(), QStringLiteral("2:1 x"));
    }

    void globalReplaceChangesTheFirstOccurrenceInEveryRow()
    {
        ControlFixture f;
        f.steno.clearStenoText();
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("cat cat"), 1));
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("dog"), 1));
        f.steno.updateLineData(QStringLiteral("a cat"));
        // One replacement is made in each row and not one per match: "cat cat" becomes "lion cat".
        // The live row is covered as well, and a row without the word stays as it is.
        f.steno.globalReplace(QStringLiteral("cat"), QStringLiteral("lion"));
        QCOMPARE(f.texts(), (QStringList{"lion cat", "dog", "a lion"}));
    }

    void sectionalReplace_data()
    {
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("texts");
        // Rows: a(100) b*(200) c(300), live row at 400.
        QTest::addRow("an empty range puts the lines above the live row") << 1000 << 2000 << QStringList{"a", "b", "c", "N1", "N2", ""};
        // The end of the range is not part of it: b at 200 is replaced, c at 300 stays.
        QTest::addRow("a range before the live row leaves it last") << 200 << 300 << QStringList{"a", "N1", "N2", "c", ""};
        // The range takes in c at 300 and the live row at 400. No empty row is added after N2,
        // because N2 itself becomes the live row.
        QTest::addRow("a range over the live row: the last line is the live row") << 300 << 500 << QStringList{"a", "b", "N1", "N2"};
    }
    void sectionalReplace()
    {
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(QStringList, texts);
        ControlFixture f;
        f.steno.clearStenoText();
        for (int x : {100, 200, 300}) {
            // Turns the time into a letter: 100 gives 'a', 200 gives 'b' and 300 gives 'c'.
            f.steno.lineAdd(ControlFixture::line(QString(QChar(u'a' + x / 100 - 1)), 1, 0, x));
        }
        // Gives the live row the time 400, which decides whether a range reaches it.
        f.steno.latestInfo(QStringLiteral("10:00:04"), 400, 4, 1);
        f.steno.updateLineData(QString());
        f.steno.updateLineData(QStringLiteral(" "));
        f.steno.rows()->update(1, [](MobileLineObject &r) { r.setMarked(true); });
        // N1 has the page, line and time that b had, so when b is replaced its mark has to come
        // back on N1. N2 matches none of the old lines.
        f.steno.sectionalReplace(begin, end, {ControlFixture::line(QStringLiteral("N1"), 1, 2, 200), ControlFixture::line(QStringLiteral("N2"), 1, 5, 350)});
        QCOMPARE(f.texts(), texts);
        // The marked line b (1.2 at 200) comes back marked when replaced.
        const bool bReplaced = begin <= 200 && 200 < end;
        QCOMPARE(f.steno.rows()->at(bReplaced ? 1 : 1).marked(), true);
    }

    void storedMarksMoveWithTheirLines()
    {
        StoringOwner o;
        SavedTranscripts &store = o.store;
        OwnerScreen &owner = o.owner;
        // The control gets the owner, so it finds the store through it. It is declared last and
        // therefore destroyed before the owner and the store it uses.
        ControlFixture f(&owner);
        f.steno.clearStenoText();
        for (int x : {100, 200, 300}) {
            f.steno.lineAdd(ControlFixture::line(QStringLiteral("l%1").arg(x), 1, 0, x));
        }
        // Marks l300, at row 2, in both places. Changing the row through the model does not write
        // to the store, so a test that skips either half would start from marks that disagree.
        store.saveHighlight(owner.s_HighlightID, 2, true);
        f.steno.rows()->update(2, [](MobileLineObject &r) { r.setMarked(true); });
        // Two lines for one: the marked line moves from row 2 to row 3.
        f.steno.sectionalReplace(100, 200, {ControlFixture::line(QStringLiteral("x"), 1, 1, 100), ControlFixture::line(QStringLiteral("y"), 1, 2, 150)});
        // Replacing l100 by x and y moves l300 from row 2 to row 3. The old key "2" must be gone,
        // otherwise l200, which now stands there, would be marked at the next rebuild.
        QCOMPARE(store.getAllHighlights(owner.s_HighlightID).keys(), QStringList{"3"});
        // A rebuild from the history marks it where it now stands.
        f.steno.historyLineData({ControlFixture::line(QStringLiteral("x"), 1), ControlFixture::line(QStringLiteral("y"), 1),
                                 ControlFixture::line(QStringLiteral("l200"), 1), ControlFixture::line(QStringLiteral("l300"), 1)});
        QCOMPARE(f.steno.rows()->at(3).marked(), true);
        QCOMPARE(f.steno.rows()->at(2).marked(), false);
    }

    // The recorded sessions and the refresh case, decoded into the control:
    // after every packet the control's finished rows are the decoder's
    // document and its live row the open line.
    void sessionsThroughTheControl_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("bridgeProtocol");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("packet");
        const QByteArray caseview = fixture::readHex(QStringLiteral("caseview-session.hex"));
        const QByteArray bridgeSession = fixture::readHex(QStringLiteral("bridge-session.hex"));
        const QByteArray refresh = QByteArray::fromHex(
            "025400000100034102460003025400000300034302460003025400000400034402520000020000000232030246000302540000021403420245030252000003000000050003024600030254000003000343320246000302540000040003443202450378");
        // Packets of one byte cut the stream at every possible place, including inside a command.
        // The decoder must carry its state from one packet to the next to give the same rows.
        for (int packet : {1, 7, 64, 100000}) {
            QTest::addRow("caseview live, packets of %d", packet) << caseview << false << true << packet;
            QTest::addRow("Bridge live, packets of %d", packet) << bridgeSession << true << true << packet;
            QTest::addRow("Bridge refresh after a finished line, packets of %d", packet) << refresh << true << true << packet;
        }
        QTest::addRow("caseview backlog") << caseview << false << false << 100000;
        QTest::addRow("Bridge backlog") << bridgeSession << true << false << 100000;
        QTest::addRow("Bridge refresh backlog") << refresh << true << false << 100000;
    }
    void sessionsThroughTheControl()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, bridgeProtocol);
        QFETCH(bool, live);
        QFETCH(int, packet);
        ControlFixture f;
        StenoDataProcessor d(f.steno);
        d.setTimeSource([] { return QTime(9, 0, 0); });
        // With rendering off the lines are treated as a backlog, which the empty packet fed after
        // the loop brings to its end.
        d.setStenoRender(live);
        d.resetDoc();
        // The control ignores text while it has no row, so the live row has to be there before the
        // first packet is fed.
        f.steno.addLiveLine();
        auto feed = [&](QByteArrayView p) { bridgeProtocol ? d.bridgeDataHandler(p) : d.processCaseview(p); };
        for (qsizetype i = 0; i < stream.size(); i += packet) {
            feed(QByteArrayView(stream).sliced(i, qMin<qsizetype>(packet, stream.size() - i)));
        }
        if (!live) {
            feed(QByteArrayView()); // the short packet that ends the backlog
        }
        QCOMPARE(finishedAndOpen(*f.steno.rows()), docAndOpen(d, bridgeProtocol));
        // Two empty lists would also compare equal, so this makes sure the stream really produced
        // lines.
        QVERIFY(d.docData().size() >= 3);
    }

    // The local screen hands the document over in steps, one per read: the
    // rows, their numbers and their stored marks are the ones a single
    // hand-over at the end gives, wherever the stream is cut.
    void aHandOverInStepsIsOneHandOver_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("bridgeProtocol");
        QTest::addColumn<int>("packet");
        // A sender page of 40 lines, a line taken back and finished again,
        // a replacement in every line, and a refresh of lines 30 to 32.
        QByteArray page = bridge('P', {1, 0});
        for (int n = 1; n <= 40; ++n) {
            page += bridge('N', {n}) + bridge('T', {10, 0, n, 0}) + "Line " + QByteArray::number(n);
            if (n == 12) {
                page += bridge('D') + bridge('D') + bridge('D') + bridge('D') + bridge('D') + bridge('D')
                        + bridge('D') + bridge('D') + "Line 12 again"; // the eighth takes line 11 back
            }
        }
        // The end byte is cut off the empty frame so that the two words, each led by a byte 4, can
        // go inside it before the frame is closed by hand.
        page += bridge('G', {}).chopped(1) + char(4) + "Line" + char(4) + "LINE" + '\x03';
        // The refresh names 30 and 33 and sends two lines for the three from 30 to 32, so later
        // lines move up by one more row.
        page += bridge('R', {10, 0, 30, 0, 10, 0, 33, 0}) + bridge('N', {30}) + bridge('T', {10, 0, 30, 0})
                + "Thirty" + bridge('N', {31}) + bridge('T', {10, 0, 31, 0}) + "Thirty-one" + bridge('E');
        page += bridge('N', {41}) + "Open";
        const QByteArray caseview = fixture::readHex(QStringLiteral("caseview-session.hex"));
        for (int packet : {1, 5, 16, 64}) {
            QTest::addRow("Bridge 40-line page, packets of %d", packet) << page << true << packet;
            QTest::addRow("caseview session, packets of %d", packet) << caseview << false << packet;
        }
    }
    void aHandOverInStepsIsOneHandOver()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, bridgeProtocol);
        QFETCH(int, packet);
        StoringOwner o;
        SavedTranscripts &store = o.store;
        OwnerScreen &owner = o.owner;
        // The marks are stored before a control exists, so the rows can get them from the store
        // alone.
        for (int row : {3, 11, 29, 33}) {
            store.saveHighlight(owner.s_HighlightID, row, true);
        }
        // Builds a fresh control and decoder for each run, while the owner and its store are
        // shared. Marks that one run moved in the store would therefore reach the next run.
        auto run = [&](qsizetype step) {
            auto f = std::make_unique<ControlFixture>(&owner);
            StenoDataProcessor d(f->steno);
            d.setTimeSource([] { return QTime(9, 0, 0); });
            d.resetDoc();
            f->steno.addLiveLine();
            for (qsizetype i = 0; i < stream.size(); i += step) {
                const QByteArrayView p = QByteArrayView(stream).sliced(i, qMin<qsizetype>(step, stream.size() - i));
                bridgeProtocol ? d.bridgeDataHandler(p) : d.processCaseview(p);
                // Hands over after every packet. When the step is the whole stream this happens
                // once, at the end, which is the result the runs in steps are measured against.
                d.handOver();
            }
            QStringList rows = f->rows();
            // The first list holds numbers and marks, the second times and the open line, so the
            // runs are compared in all of these.
            rows << finishedAndOpen(*f->steno.rows());
            return rows;
        };
        const QStringList once = run(stream.size());
        QCOMPARE(run(packet), once);
        if (bridgeProtocol) {
            // 38 lines on the sender's one page, numbered through (no wrap
            // after 28), and the four stored marks where they were stored.
            QCOMPARE(once.at(37), QStringLiteral("1:38 Line 40"));
            QCOMPARE(once.mid(0, 39).filter(QStringLiteral("*")),
                     (QStringList{"1:4 LINE 4*", "1:12 LINE 13*", "1:30 Thirty-one*", "1:34 LINE 36*"}));
        }
    }

    void theRefreshCaseShowsWhatWasSent()
    {
        ControlFixture f;
        StenoDataProcessor d(f.steno);
        d.setTimeSource([] { return QTime(9, 0, 0); });
        d.setStenoRender(true);
        d.resetDoc();
        f.steno.addLiveLine();
        d.bridgeDataHandler(QByteArray::fromHex(
            "025400000100034102460003025400000300034302460003025400000400034402520000020000000232030246000302540000021403420245030252000003000000050003024600030254000003000343320246000302540000040003443202450378"));
        // The session test compares the control with the decoder, which would not notice a mistake
        // they share. This one states the texts themselves. The last, "D2x", is the live row.
        QCOMPARE(f.texts(), (QStringList{"A", "C2", "B", "D2x"}));
        Q_UNUSED(bridge);
    }
};

int main(int argc, char **argv)
{
    // The control is a widget, so the application object has to exist before any test builds one.
    // The result of qExec is the number of failed tests and becomes the exit code.
    QApplication app(argc, argv);
    TestSteno t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Steno.moc"
