// The local realtime screen end to end: Welcome's connect form → address and
// password → TranscriptLocal, against the stream-host peer on loopback.
#include "../StreamFixture.h"
#include "HeapInUse.h"
#include "LocalFixture.h"
#include "device/KeepAwake.h"
#include "realtime/StenoDataProcessor.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/MessagePopup.h"
#include "transcript/overlays/SaveTranscript.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "transcript/ui/HorizontalFormattingList.h"
#include "transcript/ui/StenoNotice.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "ui/Callout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using testing::StenoHost;

namespace {
// Upper limit in milliseconds for the polling waits, which return as soon as their condition
// holds.
constexpr int kWait = 15000;

// `bytes` in chunks of `size`, none shorter than 16 (so none ends the backlog).
QList<StenoHost::Chunk> backlog(const QByteArray &bytes, qsizetype size, int pauseMs)
{
    QList<StenoHost::Chunk> out = StenoHost::chunked(bytes, size, pauseMs);
    if (out.size() > 1 && out.last().bytes.size() < 16) {
        out[out.size() - 2].bytes += out.takeLast().bytes;
    }
    return out;
}
// The pause comes before the bytes are sent. It keeps two chunks from arriving as one read, which
// many of these tests depend on.
StenoHost::Chunk data(const QByteArray &bytes, int pauseMs = 150)
{
    return StenoHost::Chunk{StenoHost::Chunk::Data, bytes, pauseMs};
}
StenoHost::Chunk step(StenoHost::Chunk::Kind kind, int pauseMs = 150)
{
    return StenoHost::Chunk{kind, {}, pauseMs};
}
// Turns the fixture's line records into the row texts the screen should hold.
QStringList expectedTexts(const QString &lines)
{
    QStringList out;
    const QStringList expected = fixture::readLines(lines, QStringLiteral("NOW"));
    for (QString l : expected) {
        // A line still unfinished at the end of the session has "open " in front; without it the
        // fields count as in the other records.
        if (l.startsWith(QLatin1String("open "))) {
            l = l.mid(5);
        }
        // The text starts at the fourth field and runs to the end, so its own spaces stay. "a b c
        // Q.  Yes" gives "Q.  Yes".
        QString text = l.section(u' ', 3);
        // These three escapes are the ones turned back into characters; another one in a fixture
        // would stay as typed and fail the comparison.
        text.replace(QLatin1String("\\x0a"), QLatin1String("\n"));
        text.replace(QLatin1String("\\x1f"), QString(QChar(31)));
        text.replace(QLatin1String("\\xe9"), QString(QChar(0xe9)));
        out << text;
    }
    return out;
}
QByteArray bridgeCmd(char letter, std::initializer_list<int> data)
{
    QByteArray out("\x02");
    out.append(letter);
    for (int b : data)
        out.append(char(b));
    return out.append('\x03');
}
// A Bridge line: its number, its time (10:00:n) and its text.
QByteArray bridgeLine(int n, const QByteArray &text)
{
    // The number takes one byte, so n must stay below 256. The two commands take 4 and 7 bytes,
    // which puts the text 11 bytes behind the line's start. There is no line end; the next line's
    // number command starts a new row.
    return bridgeCmd('N', {n}) + bridgeCmd('T', {10, n / 60, n % 60, 0}) + text;
}
// The newest error pop-up, or null when there is none, so callers check it before they read its
// text.
MessagePopup *openPopup(TranscriptLocal *local)
{
    const QList<MessagePopup *> popups = local->errorPopups();
    return popups.isEmpty() ? nullptr : popups.last();
}
} // namespace

// Plays scripted host sessions against the real screen and checks rows, state, pop-ups and the
// bytes the client sent. A test makes its own fixture, sets header and script before connect(),
// and then polls, because host and screen share one event loop. The session runs from Connecting
// to Live and ends in Closed, when the host hangs up, or in Failed, when the screen gives up.
// Scripts often end the backlog with a read under 16 bytes, such as "x".
class TestTranscriptLocal : public QObject {
    Q_OBJECT

private slots:
    void caseviewSessionEndToEnd()
    {
        LocalFixture f;
        const QByteArray session = fixture::readHex(QStringLiteral("caseview-session.hex"));
        QList<StenoHost::Chunk> script = backlog(session, 64, 20);
        // Taken before the next chunks are added, so it is the index of "Next".
        const int shortChunk = int(script.size());
        // After the backlog these chunks finish "Next", then type "Live", take back its "e" with a
        // backspace and add "e!", which gives "Live!". The restart is followed by a new header and
        // one more line.
        script << data("Next", 100)                               // under 16 bytes: the backlog shows
               << data("\n", 800) << data("Live") << data("\x08") << data("e!") << data("\n")
               << step(StenoHost::Chunk::Reset, 400) << step(StenoHost::Chunk::Header)
               << data("After the restart\n", 150) << data("x") << step(StenoHost::Chunk::Close, 400);
        f.host.setScript(script);
        // Watches from before the connection, so that its count covers the chunks from index 0 on.
        QSignalSpy sent(&f.host, &StenoHost::chunkSent);

        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_COMPARE_WITH_TIMEOUT(f.host.login(), QByteArray("pass_secret<MARKUP_1.1>"), kWait);
        QVERIFY(local->tutorialViewed()); // it showed at the first connection
        QVERIFY(dev::KeepAwake::instance().keepAwake());
        // Attached before the backlog has come in, to catch how the list is filled: one reset for
        // the first read and no removals.
        QSignalSpy removed(local->stenoCtrl->rows(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(local->stenoCtrl->rows(), &QAbstractItemModel::modelReset);

        // The backlog shows as it comes: the first read builds the list in
        // one step, later reads add their lines at its end (no shown row is
        // taken away), so every line is there before the short chunk goes
        // out, in pages with their times.
        const QStringList lines = expectedTexts(QStringLiteral("caseview-session.lines"));
        int shownBeforeShortChunk = -1;
        // The host signals from the same thread, so the rows are counted at the moment the chunk
        // goes out, not after some later poll.
        connect(&f.host, &StenoHost::chunkSent, this, [&](int index) {
            if (index == shortChunk)
                shownBeforeShortChunk = int(FixtureTexts(local).size());
        });
        // Chunk indexes start at 0, so the count passes shortChunk once that chunk itself is out.
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() > shortChunk, kWait);
        // All finished lines and the empty row that the next text will go into.
        QCOMPARE(shownBeforeShortChunk, lines.size() + 1);
        QTRY_COMPARE_WITH_TIMEOUT(FixtureTexts(local).last(), QStringLiteral("Next"), kWait);
        QCOMPARE(local->state(), TranscriptLocal::State::Live);
        // Checked before the restart further down, which clears the list again.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(FixtureTexts(local).mid(0, lines.size()), lines);
        const StenoLineModel *rows = local->stenoCtrl->rows();
        QCOMPARE(rows->at(0).timestamp(), QStringLiteral("10:30:20"));
        QCOMPARE(QStringLiteral("%1:%2").arg(rows->at(0).page()).arg(rows->at(0).lnum()), QStringLiteral("12:1"));
        // Row 27 is the 28th line of page 12: row indexes start at 0, line numbers at 1.
        QCOMPARE(QStringLiteral("%1:%2").arg(rows->at(27).page()).arg(rows->at(27).lnum()), QStringLiteral("12:28"));
        QCOMPARE(rows->last().rawdata(), QStringLiteral("Next"));
        QCOMPARE(local->state(), TranscriptLocal::State::Live);

        // Live lines and a backspace in the live row.
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("Live!\n")), kWait);
        // The row that read "Next" as the live row got its line end and stayed in place.
        QVERIFY(LocalFixture::hasText(local, QStringLiteral("Next\n")));

        // "[ReSeT]" clears, the header is read again (and answered again).
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("After the restart\n")), kWait);
        QVERIFY(!LocalFixture::hasText(local, QStringLiteral("Live!\n")));
        // The id comes from the header read after the restart, since the restart made the reader
        // wait for one.
        QCOMPARE(local->stream().sessionId(), QStringLiteral("SESS01"));

        // The host closes: the lines stay, the user is told, Reconnect shows.
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Closed, kWait);
        QVERIFY(LocalFixture::hasText(local, QStringLiteral("After the restart\n")));
        QVERIFY(local->stenoCtrl->isVisible());
        QVERIFY(local->btn_Reconnect->isVisible());
        // The device may sleep again once no transcript is coming in.
        QVERIFY(!dev::KeepAwake::instance().keepAwake());
        QVERIFY(openPopup(local));
        QCOMPARE(openPopup(local)->lbl_Message->text(), TranscriptLocal::MSG_CLOSED);

        // Exactly the client information, once per header, and nothing else.
        const QByteArray xml = f.host.clientXml();
        QVERIFY(xml.startsWith("<ClientInfo><Browser>"));
        QVERIFY(xml.contains("<ClientType>APP</ClientType>"));
        // Two headers were read, at the start and after the restart, so the client information is
        // there twice. Comparing all bytes after the login also shows that the screen sent nothing
        // else.
        QCOMPARE(f.host.afterLogin(), xml + xml);
    }

    // TCP keeps no boundaries: a backlog whose end joins live data is
    // taken as ended once the host pauses, and a restart at the start of a
    // read is a restart with the bytes after it read as a new packet.
    void idleHandOverAndAJoinedRestart()
    {
        LocalFixture f;
        const QByteArray session = fixture::readHex(QStringLiteral("caseview-session.hex"));
        QList<StenoHost::Chunk> script = backlog(session, 64, 20);
        // At 24 bytes this line is too long to end the backlog by its size, so the 800 ms of
        // silence before it have to do that.
        script << data("A live line long enough\n", 800)
               << data("[ReSeT]SESS07:0:7.1.19.0<CaseView>After a joined restart\n", 400)
               << step(StenoHost::Chunk::Close, 400);
        f.host.setScript(script);
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        const int lines = int(expectedTexts(QStringLiteral("caseview-session.lines")).size());
        // Reached during the pause, before the live line is sent: the backlog's lines and the open
        // row.
        QTRY_COMPARE_WITH_TIMEOUT(FixtureTexts(local).size(), lines + 1, kWait);
        QCOMPARE(local->state(), TranscriptLocal::State::Live);
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("A live line long enough\n")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("After a joined restart\n")), kWait);
        // The restarted line and the open row behind it; the backlog and the first live line are
        // gone.
        QCOMPARE(FixtureTexts(local).size(), 2);
        QCOMPARE(local->stream().sessionId(), QStringLiteral("SESS07"));
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Closed, kWait);
        QCOMPARE(f.host.afterLogin(), f.host.clientXml() + f.host.clientXml());
    }

    // The host may pause anywhere inside its backlog, TCP may cut it
    // anywhere, and its end may share a read with the first stroke: the
    // rows, their numbers and their stored marks are the same every time,
    // and the backlog is on screen before the next stroke comes.
    void aPauseInsideTheBacklog_data()
    {
        // Offsets into the same page of 40 lines that the test builds again.
        QTest::addColumn<QList<int>>("cuts"); // backlog offsets where a read ends
        QTest::addColumn<int>("pauseMs");     // before each read after a cut
        QTest::addColumn<bool>("joined");     // the first stroke shares the last read
        QByteArray page = bridgeCmd('P', {1, 0});
        QList<int> lineStarts;
        for (int n = 1; n <= 40; ++n) {
            lineStarts << int(page.size());
            page += bridgeLine(n, "Line " + QByteArray::number(n));
        }
        QTest::addRow("one read") << QList<int>{} << 0 << false;
        QTest::addRow("the end shares a read with the first stroke") << QList<int>{} << 0 << true;
        QTest::addRow("a pause between lines 20 and 21") << QList<int>{lineStarts[20]} << 500 << false;
        QTest::addRow("a pause inside line 28's text") << QList<int>{lineStarts[28] - 3} << 500 << false;
        QTest::addRow("a pause inside a command") << QList<int>{lineStarts[28] + 1} << 500 << true;
        QTest::addRow("a pause after every line") << lineStarts.mid(1) << 40 << false;
        QList<int> small;
        // A line is longer than 9 bytes, so these cuts fall at shifting places in its commands and
        // its text.
        for (int at = 9; at < page.size(); at += 9)
            small << at;
        QTest::addRow("reads of 9 bytes") << small << 5 << true;
    }
    void aPauseInsideTheBacklog()
    {
        QFETCH(QList<int>, cuts);
        QFETCH(int, pauseMs);
        QFETCH(bool, joined);
        // Must give the same bytes as the data function, or the cuts would fall elsewhere than the
        // row names say.
        QByteArray page = bridgeCmd('P', {1, 0});
        for (int n = 1; n <= 40; ++n)
            page += bridgeLine(n, "Line " + QByteArray::number(n));
        QList<QByteArray> strokes;
        for (int n = 41; n <= 44; ++n)
            strokes << bridgeLine(n, "Stroke " + QByteArray::number(n));
        QList<StenoHost::Chunk> script;
        int from = 0;
        // The end of the page is added as the last cut. Without other cuts there is one slice from
        // 0 to the end; with a cut at c there are two, 0 to c and c to the end.
        for (int cut : cuts + QList<int>{int(page.size())}) {
            script << data(page.mid(from, cut - from), script.isEmpty() ? 300 : pauseMs);
            from = cut;
        }
        // Stroke 41 moves into the last backlog read and leaves the list, so it is not sent again
        // on its own.
        if (joined)
            script.last().bytes += strokes.takeFirst();
        // Taken before the remaining strokes are added, so it marks the read that finishes the
        // backlog.
        const int lastBacklogRead = int(script.size()) - 1;
        for (const QByteArray &s : strokes)
            script << data(s, 250);
        script << step(StenoHost::Chunk::Close, 250);

        LocalFixture f;
        f.host.setHeader("SESS09:0:7.1.19.0", "<Bridge>");
        f.host.setScript(script);
        // What the screen shows when the host sends its second stroke, a
        // quarter of a second or more after the backlog's last byte.
        int shownAtSecondStroke = -1;
        TranscriptLocal *local = nullptr;
        connect(&f.host, &StenoHost::chunkSent, this, [&](int index) {
            // Two chunks after the last backlog read. When stroke 41 went out alone, this is
            // stroke 42. The test for local is needed because connect() runs the event loop before
            // it returns, so this can be called while local is still null.
            if (index == lastBacklogRead + 2 && local)
                shownAtSecondStroke = local->stenoCtrl->rows()->length() - 1;
        });
        local = f.connect();
        QVERIFY(local);
        // The marks below are stored under this key, so it must be set by now.
        QVERIFY(!local->s_HighlightID.isEmpty());
        for (int row : {4, 27, 30, 39})
            f.store->saveHighlight(local->s_HighlightID, row, true);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Closed, kWait);

        // At least the 40 backlog lines must be there besides the last row, before the next stroke
        // arrives. The start value of -1 fails here if the moment was missed.
        QVERIFY2(shownAtSecondStroke >= 40, qPrintable(QString::number(shownAtSecondStroke)));
        QStringList expected;
        for (int n = 1; n <= 43; ++n) {
            const bool marked = n == 5 || n == 28 || n == 31 || n == 40;
            expected << QStringLiteral("1:%1 %2 %3%4").arg(n).arg(n > 40 ? "Stroke" : "Line").arg(n).arg(marked ? "*" : "");
        }
        expected << QStringLiteral("1:44 Stroke 44");
        QStringList shown;
        const StenoLineModel *rows = local->stenoCtrl->rows();
        for (int i = 0; i < rows->length(); ++i) {
            const MobileLineObject &r = rows->at(i);
            shown << QStringLiteral("%1:%2 %3%4").arg(r.page()).arg(r.lnum()).arg(r.rawdata(), r.marked() ? "*" : "");
        }
        QCOMPARE(shown, expected);
    }

    // One read of a mebibyte of restarts (some 150,000) clears once and goes
    // on with the header after them: no call nests per restart.
    void aReadFullOfRestarts()
    {
        LocalFixture f;
        QByteArray storm;
        // Leaves 64 bytes for what follows. The loop ends with 149,788 markers of 7 bytes,
        // 1,048,516 in all; the header and the line add 43, so the chunk stays just under a
        // mebibyte.
        while (storm.size() < (1 << 20) - 64)
            storm += LocalStreamReader::RESET;
        f.host.setScript({data("Before the storm\n", 300),
                          data(storm + "SESS08:0:7.1.19.0<CaseView>After the storm\n", 600),
                          step(StenoHost::Chunk::Close, 400)});
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("Before the storm\n")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("After the storm\n")), kWait);
        QVERIFY(!LocalFixture::hasText(local, QStringLiteral("Before the storm\n")));
        QCOMPARE(local->stream().sessionId(), QStringLiteral("SESS08"));
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Closed, kWait);
        // The header was read twice, before and after the storm, so there are two answers and not
        // one for each marker.
        QCOMPARE(f.host.afterLogin(), f.host.clientXml() + f.host.clientXml());
    }

    // A host that never stops: the document stops at its cap with a notice,
    // the lines so far stay, and a line costs a bounded number of bytes.
    void aHostThatNeverStops()
    {
        LocalFixture f;
        QByteArray flood;
        // Goes 5,000 lines past the cap, so that the cap and not the end of the script stops the
        // document.
        const int lines = int(StenoDataProcessor::kMaxLines) + 5000;
        for (int i = 0; i < lines; ++i)
            flood += QByteArray("Q.  Line ") + QByteArray::number(i).rightJustified(6, '0') + " of the flood\n";
        const qsizetype textBytes = flood.size() / lines;
        // Reads of 64 KiB without pauses cut lines at varying places. The late close leaves the
        // screen time to reach its own stop first.
        f.host.setScript(backlog(flood, 1 << 16, 0) << step(StenoHost::Chunk::Close, 2000));
        // Measured once the flood and the script are built, so their memory does not count as the
        // document's.
        const long long heapBefore = testloopback::heapInUseBytes();
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        // Some 7 MB of text has to be decoded first, so this wait is longer than the usual one.
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Failed, 60000);
        QVERIFY(openPopup(local));
        QVERIFY2(openPopup(local)->lbl_Message->text().contains("more than 250000 lines"),
                 qPrintable(openPopup(local)->lbl_Message->text()));
        const StenoLineModel *rows = local->stenoCtrl->rows();
        QVERIFY(rows->length() >= StenoDataProcessor::kMaxLines);
        // The lines that came first are kept; the cap does not drop old rows to make room for new
        // ones.
        QCOMPARE(rows->at(0).rawdata(), QStringLiteral("Q.  Line 000000 of the flood\n"));
        const long long perLine = (testloopback::heapInUseBytes() - heapBefore) / StenoDataProcessor::kMaxLines;
        qInfo("%lld bytes held per line of %lld bytes", perLine, qlonglong(textBytes));
        // The decoder's copy and the rows share the line's text; what a line
        // costs beyond it is its record.
        QVERIFY2(perLine < 512 + 2 * textBytes, qPrintable(QString::number(perLine)));
    }

    void noClientInformationBefore7_1_19()
    {
        LocalFixture f;
        f.host.setHeader("SESS02:0:7.1.18.9");
        // The two lines make 23 bytes in one read, so they count as backlog; the single "x" ends
        // it.
        f.host.setScript({data("Q.  Short one\nA.  Yes.\n", 50), data("x", 100), step(StenoHost::Chunk::Close, 300)});
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Closed, kWait);
        QCOMPARE(f.host.login(), QByteArray("pass_secret<MARKUP_1.1>"));
        // The host gets the login and not a byte more, yet the transcript still comes in.
        QCOMPARE(f.host.afterLogin(), QByteArray());
        QVERIFY(LocalFixture::hasText(local, QStringLiteral("A.  Yes.\n")));
    }

    void bridgeSessionWithARefresh()
    {
        LocalFixture f;
        f.host.setHeader("SESS03:0:7.1.19.0", "<Bridge>");
        const QByteArray session = fixture::readHex(QStringLiteral("bridge-session.hex"));
        QList<StenoHost::Chunk> script = backlog(session, 48, 20);
        script << data("!", 300) << step(StenoHost::Chunk::Close, 400);
        f.host.setScript(script);
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Closed, kWait);
        QStringList expected = expectedTexts(QStringLiteral("bridge-session.lines"));
        // The "!" sent behind the session carries no line number, so it is added to the text of
        // the last row instead of starting a new one.
        expected.last() += u'!';
        QCOMPARE(FixtureTexts(local), expected);
    }

    void stampsAndFontSize()
    {
        LocalFixture f;
        // The script does not close, so the screen stays Live while the format buttons are
        // clicked.
        f.host.setScript({data("Q.  A question of some length here\n", 50), data("x", 100)});
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Live, kWait);
        // Lets the pending layout run, so that the list has its real width before sizes are
        // compared.
        QApplication::processEvents();
        StenoText *list = local->stenoCtrl->st_Main;
        HorizontalFormattingList *picker = local->stenoCtrl->connBtn_hb->hfl_Format;
        // The font size is fitted to the width, so the numbers below hold for a list 1280 pixels
        // wide.
        QCOMPARE(list->width(), 1280);
        QCOMPARE(list->fontSize(), 27);
        // A change of format takes two clicks here, first on the choice in use and then on the new
        // one.
        QTest::mouseClick(picker->Times_btn, Qt::LeftButton);
        QTest::mouseClick(picker->None_btn, Qt::LeftButton);
        // Without a stamp the line has more room, so the font grows from 27 to 31.
        QCOMPARE(list->fontSize(), 31);
        // The two spaces that separate stamp and text stay when there is no stamp, and the line
        // end is not shown.
        QCOMPARE(list->rows()->data(list->rows()->index(0)).toString(), QStringLiteral("  Q.  A question of some length here"));
        QTest::mouseClick(picker->None_btn, Qt::LeftButton);
        QTest::mouseClick(picker->Numbers_btn, Qt::LeftButton);
        QCOMPARE(list->fontSize(), 27);
        const MobileLineObject &first = list->rows()->at(0);
        // The shown stamp follows the mode, while timestamp() stays the line's time; the next
        // check tells the two apart.
        QCOMPARE(first.timeStamp(), first.getStamp(MobileLineObject::MODE_PAGE));
        QVERIFY(first.timeStamp() != first.timestamp());
        QCOMPARE(list->rows()->data(list->rows()->index(0)).toString(), first.timeStamp() + QStringLiteral("  Q.  A question of some length here"));
        // The mode is static and outlives this screen, so it is put back to times for the tests
        // that follow.
        QTest::mouseClick(picker->Numbers_btn, Qt::LeftButton);
        QTest::mouseClick(picker->Times_btn, Qt::LeftButton);
        QCOMPARE(MobileLineObject::mode(), MobileLineObject::MODE_TIME);
    }

    void wrongPasswordThenReconnect()
    {
        LocalFixture f;
        f.host.setScript({data("Q.  After the reconnect\n", 50), data("x", 100)});
        // The script plays a transcript, but this login must end in a refusal before any of it is
        // shown.
        TranscriptLocal *local = f.connect(QStringLiteral("wrong"));
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Failed, kWait);
        QCOMPARE(f.host.login(), QByteArray("pass_wrong<MARKUP_1.1>"));
        QVERIFY(openPopup(local));
        QCOMPARE(openPopup(local)->lbl_Message->text(), TranscriptLocal::MSG_PASSWORD);
        QVERIFY(local->btn_Reconnect->isVisible());

        // Reconnect: the form in a pop-over, connecting on the same screen.
        QTest::mouseClick(local->btn_Reconnect, Qt::LeftButton);
        auto *form = f.app->window()->findChild<brevaxis::overlays::BrevaxLocalConnect *>();
        QVERIFY(form);
        // The address is filled in from the first attempt, so the test types just the password.
        QTRY_COMPARE_WITH_TIMEOUT(form->ipAdd_ti->text(), QStringLiteral("127.0.0.1"), kWait);
        QCOMPARE(form->btn_Close->text(), QStringLiteral("Close"));
        form->password_ti->setText(QStringLiteral("secret"));
        QTest::mouseClick(form->btn_Connect, Qt::LeftButton);
        // The form reconnects the screen that is already there; a second screen would be another
        // object.
        QCOMPARE(f.app->navigator()->activeView(), local);
        QTRY_VERIFY_WITH_TIMEOUT(LocalFixture::hasText(local, QStringLiteral("Q.  After the reconnect\n")), kWait);
        QCOMPARE(f.host.connections(), 2);
        QVERIFY(!local->g_Tutorial->isVisible()); // once per visit
        // The host reports the login of the latest connection, now with the right password.
        QCOMPARE(f.host.login(), QByteArray("pass_secret<MARKUP_1.1>"));
        // The address is remembered in the settings; the password is not.
        QCOMPARE(f.app->o_userSettings[u"localIP"].toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(!f.app->o_userSettings.contains(u"localPassword"));
        QVERIFY(!local->data().contains(u"password"));
    }

    // The address field takes a port; without one the stream host's 8181.
    void addressesWithAndWithoutAPort_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error");
        QTest::addRow("an address alone") << "192.168.1.20" << "192.168.1.20" << 8181 << "";
        // Spaces around the address are dropped before it is split.
        QTest::addRow("a name and a port") << " reporter.local:9000 " << "reporter.local" << 9000 << "";
        QTest::addRow("IPv6 in brackets, a port") << "[fe80::1]:7000" << "fe80::1" << 7000 << "";
        // Without brackets nothing tells a port from the last group of an IPv6 address, so the
        // whole text is the host and the port stays 8181.
        QTest::addRow("bare IPv6: its colons are no port") << "fe80::1" << "fe80::1" << 8181 << "";
        // From here on an error is expected, and the test then compares the message alone; the
        // host and port columns are not looked at.
        QTest::addRow("port 0") << "host:0" << "host" << 0 << "The port \"0\" is not a number from 1 to 65535.";
        QTest::addRow("port too large") << "host:70000" << "host" << 0 << "The port \"70000\" is not a number from 1 to 65535.";
        QTest::addRow("port not a number") << "host:http" << "host" << 0 << "The port \"http\" is not a number from 1 to 65535.";
        QTest::addRow("empty port") << "host:" << "host" << 0 << "The port \"\" is not a number from 1 to 65535.";
        QTest::addRow("no host") << ":9000" << "" << 0 << "Please enter the stream host's address.";
        // Without the "]" the end of the address is unknown, so the text is refused and 7000 is
        // not taken for a port.
        QTest::addRow("unclosed bracket") << "[fe80::1:7000" << "" << 0 << "The address \"[fe80::1:7000\" has no closing \"]\".";
    }
    void addressesWithAndWithoutAPort()
    {
        QFETCH(QString, typed);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, error);
        const TranscriptLocal::Address a = TranscriptLocal::splitAddress(typed);
        QCOMPARE(a.error, error);
        if (error.isEmpty()) {
            QCOMPARE(a.host, host);
            QCOMPARE(int(a.port), port);
        }
    }

    // The typed port is the one connected to; a bad one is said, nothing connects.
    void typedPortIsUsed()
    {
        LocalFixture f;
        f.host.setScript({data("Q.  On another port\n", 50), data("x", 100)});
        QList<quint16> asked;
        // Replaces the fixture's remap with one that also notes the port asked for. The connection
        // still goes to the loopback host, so 9123 need not be open.
        TranscriptLocal::setPortRemap([&asked, p = f.host.port()](quint16 port) {
            asked << port;
            return p;
        });
        // The steps of the fixture's connect(), done here because that one types an address
        // without a port.
        ui::ViewNavigator *nav = f.app->navigator();
        nav->pushView(brevaxis::overlays::BrevaxLocalConnect::CLASS_NAME);
        auto *form = nav->activeView()->findChild<brevaxis::overlays::BrevaxLocalConnect *>();
        QVERIFY(form);
        form->ipAdd_ti->setText(QStringLiteral("127.0.0.1:9123"));
        form->password_ti->setText(QStringLiteral("secret"));
        QTest::mouseClick(form->btn_Connect, Qt::LeftButton);
        auto *local = qobject_cast<TranscriptLocal *>(nav->activeView());
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(f.host.connections() == 1, kWait);
        QCOMPARE(asked, QList<quint16>{9123});
        // 99999 does not fit the range of ports, and the state is Failed as soon as the call
        // returns, without a wait.
        local->connectSocket(QStringLiteral("127.0.0.1:99999"), QStringLiteral("secret"));
        QCOMPARE(local->state(), TranscriptLocal::State::Failed);
        QVERIFY(openPopup(local));
        QCOMPARE(openPopup(local)->lbl_Message->text(), QStringLiteral("The port \"99999\" is not a number from 1 to 65535."));
        // The remap was not asked again, so the bad address did not get as far as a connection.
        QCOMPARE(asked.size(), 1);
    }

    void badInput_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QList<StenoHost::Chunk>>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kept");
        const QByteArray kept("Kept line one here\n");
        // Fifty chunks of one mebibyte without a line end. The screen has to stop at 8192
        // characters, long before the whole has arrived.
        QTest::addRow("50 MB without a line end")
            << QByteArray("SESS04:0:7.1.19.0") << (QList<StenoHost::Chunk>{data(kept, 50)} + StenoHost::chunked(QByteArray(50 << 20, 'a'), 1 << 20, 0))
            << QStringLiteral("longer than 8192 characters") << QString::fromLatin1(kept);
        // 0xC3 starts a two-byte character but no fitting second byte follows, and 0xFF and 0xFE
        // do not occur in UTF-8. The last 0xC3 is cut off by the close. None of this is an error
        // to the user: the message is the one for a closed connection.
        QTest::addRow("a broken UTF-8 run")
            << QByteArray("SESS05:0:7.1.19.0") << QList<StenoHost::Chunk>{data(kept, 50), data("bad \xc3\xc3\xff\xfe\xc3 run\n\xc3", 100), step(StenoHost::Chunk::Close, 200)}
            << TranscriptLocal::MSG_CLOSED << QString::fromLatin1(kept);
        // No '<' within the first 512 bytes, so the transcript does not begin and there is no line
        // to keep.
        QTest::addRow("a header longer than any real one")
            << QByteArray(4000, 'h') << QList<StenoHost::Chunk>{data(kept, 50)}
            << QStringLiteral("header is longer than 512 bytes") << QString();
        QTest::addRow("a connection dropped mid-packet")
            << QByteArray("SESS06:0:7.1.19.0") << QList<StenoHost::Chunk>{data(kept, 50), data("half a li", 100), step(StenoHost::Chunk::Close, 0)}
            << TranscriptLocal::MSG_CLOSED << QString::fromLatin1(kept);
    }
    void badInput()
    {
        QFETCH(QByteArray, header);
        QFETCH(QList<StenoHost::Chunk>, script);
        QFETCH(QString, message);
        QFETCH(QString, kept);
        LocalFixture f;
        f.host.setHeader(header);
        f.host.setScript(script);
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        // All four rows end with a pop-up, whether the screen gave up or the host closed.
        QTRY_VERIFY_WITH_TIMEOUT(openPopup(local), kWait);
        QVERIFY2(openPopup(local)->lbl_Message->text().contains(message), qPrintable(openPopup(local)->lbl_Message->text()));
        QVERIFY(local->btn_Reconnect->isVisible());
        if (!kept.isEmpty()) {
            QVERIFY(LocalFixture::hasText(local, kept));
            QVERIFY(local->stenoCtrl->isVisible());
        }
        // The decoder's open line is held to the same limit as the rows, so a line without an end
        // cannot fill the memory.
        QVERIFY(local->decoder()->lineBuffer().size() <= StenoDataProcessor::kMaxLineCodes);
        for (int i = 0; i < local->stenoCtrl->rows()->length(); ++i) {
            QVERIFY(local->stenoCtrl->rows()->at(i).rawdata().size() <= StenoDataProcessor::kMaxLineCodes);
        }
    }

    // Closing the window asks the exit question: "No" keeps the window and
    // the transcript, "Yes" leaves and closes it.
    void closingTheWindowAsksTheExitQuestion()
    {
        LocalFixture f;
        f.host.setScript({data("Q.  Not saved yet\n", 50), data("x", 100)});
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Live, kWait);
        // One window serves both answers in this order, because "Yes" ends it.
        for (const char *answer : {"No", "Yes"}) {
            // The close is refused both times, since the answer comes later; the answer decides
            // whether the window goes.
            QVERIFY(!f.app->window()->close());
            ui::Callout *question = nullptr;
            // The callout answered with "No" may still be among the window's children, so the
            // search takes the open one.
            for (ui::Callout *c : f.app->window()->findChildren<ui::Callout *>(QStringLiteral("exitQuestion")))
                question = c->isOpen() ? c : question; // the one asked now, not the one answered before
            QVERIFY(question);
            QVERIFY(question->findChild<QLabel *>(QStringLiteral("lbl_Message"))->text().startsWith(u"You have not saved this transcript."));
            // Answers by closing the callout with the chosen label as its result, in place of a
            // click.
            question->close(true, amf::Value(QString::fromLatin1(answer)));
            QCOMPARE(f.app->window()->isVisible(), QByteArray(answer) == "No");
        }
    }

    void saveFullScreenAndExit()
    {
        LocalFixture f;
        f.host.setScript({data("Q.  Saved question here\n", 50), data("x", 100)});
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        QTRY_VERIFY_WITH_TIMEOUT(local->state() == TranscriptLocal::State::Live, kWait);
        QVERIFY(local->b_showFS() && !local->b_showFSR());
        QTest::mouseClick(local->stenoCtrl->connBtn_hb->fullScreen_btn, Qt::LeftButton);
        QVERIFY(local->b_isFullScreen() && local->b_showFSR());
        // Full screen hides the action bar and the tool row but leaves the restore button. In Qt a
        // child of a hidden widget is not visible either, so that button cannot sit inside the
        // row.
        QVERIFY(!local->actionBar_hb->isVisible());
        QVERIFY(!local->stenoCtrl->connBtn_hb->isVisible());
        QVERIFY(local->stenoCtrl->connBtn_hb->fullScreenRestore_btn->isVisible());
        QTest::mouseClick(local->stenoCtrl->connBtn_hb->fullScreenRestore_btn, Qt::LeftButton);
        QVERIFY(local->actionBar_hb->isVisible() && local->b_showFS());

        // A tap marks a row and stores it under the screen's highlight key.
        const QDate today = QDate::currentDate();
        // Month and day have no leading zero, so March gives 3 and not 03. A key built another way
        // would not find the stored marks.
        QCOMPARE(local->s_HighlightID, QStringLiteral("LOCAL,127.0.0.1,%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
        StenoText *list = local->stenoCtrl->st_Main;
        // A list takes its mouse events on the viewport, and visualRect() is in the viewport's
        // coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->rows()->index(0)).center());
        QVERIFY(list->rows()->at(0).marked());
        QVERIFY(local->hasHighlights);
        // The store keeps the row index as text, counted from 0.
        QCOMPARE(f.store->getAllHighlights(local->s_HighlightID).keys(), QStringList{"0"});

        // Not saved yet: the question says so; "No" keeps the screen.
        QTest::mouseClick(local->btn_Exit, Qt::LeftButton);
        auto *unsaved = f.app->window()->findChild<brevaxis::overlays::QuestionPopup *>();
        QVERIFY(unsaved);
        QCOMPARE(unsaved->lbl_Message->text(),
                 QStringLiteral("You have not saved this transcript. \nAre you sure you want to exit without saving?"));
        QTest::mouseClick(unsaved->btn_No, Qt::LeftButton);
        // Waits until the answered pop-up is gone; otherwise the search for the second question
        // could find this one again.
        QTRY_VERIFY_WITH_TIMEOUT(!f.app->window()->findChild<brevaxis::overlays::QuestionPopup *>(), kWait);
        QCOMPARE(f.app->navigator()->activeView(), local);

        // Save through the save dialog: store it on the device.
        QTest::mouseClick(local->stenoCtrl->connBtn_hb->save_btn, Qt::LeftButton);
        // The save button does not stay pressed while the dialog is open.
        QVERIFY(!local->stenoCtrl->connBtn_hb->save_btn->isChecked());
        QVERIFY(local->saving() && local->saving()->savePopup());
        auto *dialog = local->saving()->savePopup()->findChild<brevaxis::overlays::SaveTranscript *>();
        QVERIFY(dialog && dialog->exportHTML_rb->isHidden());
        QCOMPARE(dialog->ti_TranscriptTitle->text(), QStringLiteral("Transcript_") + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")));
        dialog->saveNow_rb->setChecked(true);
        dialog->ok_btn->click();
        // The save finishes some time after the click, so the store is polled.
        QTRY_COMPARE_WITH_TIMEOUT(f.store->transcriptList().size(), 1, kWait);
        // The id marks the transcript as saved, and the exit question below no longer warns of a
        // loss.
        QVERIFY(!local->transcriptId().isEmpty());
        QCOMPARE(local->stenoCtrl->connBtn_hb->saveNotice()->text(), QStringLiteral("Transcript saved."));

        QTest::mouseClick(local->btn_Exit, Qt::LeftButton);
        auto *question = f.app->window()->findChild<brevaxis::overlays::QuestionPopup *>();
        QVERIFY(question);
        QCOMPARE(question->lbl_Message->text(), QStringLiteral("Are you sure you want to exit?"));
        QTest::mouseClick(question->btn_Yes, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(f.app->navigator()->activeViewName() != QStringLiteral("TranscriptLocal"), kWait);
        // Leaving does not store the transcript a second time.
        QCOMPARE(f.store->transcriptList().size(), 1);
    }

    void screenshotWithALiveTranscript_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("1280x800") << QSize(1280, 800);
        QTest::addRow("800x1280") << QSize(800, 1280);
    }
    void screenshotWithALiveTranscript()
    {
        QFETCH(QSize, size);
        LocalFixture f(size);
        const QByteArray session = fixture::readHex(QStringLiteral("caseview-session.hex"));
        QList<StenoHost::Chunk> script = backlog(session, 64, 10);
        // The last text has no line end, so the picture also shows a live row that is still being
        // written.
        script << data("Next", 100) << data("\nQ.  And what did you do then?\nA.  I waited for the next one.\nQ.  How lo", 100);
        f.host.setScript(script);
        TranscriptLocal *local = f.connect();
        QVERIFY(local);
        // The tutorial turned the window to landscape; the user turns it back.
        f.app->window()->resize(size);
        // The unfinished row is the last thing sent, so once it shows the whole script has
        // arrived.
        QTRY_VERIFY_WITH_TIMEOUT(local->stenoCtrl->rows()->last().rawdata() == QStringLiteral("Q.  How lo"), kWait);
        // One marked row, as a tap leaves it.
        StenoText *list = local->stenoCtrl->st_Main;
        // Counted from the end, the rows are "Q.  How lo", the answer and then the question "And
        // what did you do then?", which gets the mark.
        list->rows()->update(list->rows()->length() - 3, [](MobileLineObject &r) { r.setMarked(true); });
        // The changed row is painted from the event loop, so that has to run before the window is
        // grabbed.
        QTest::qWait(100);
        const QImage shot = f.app->window()->grab().toImage();
        // On a scaled display the picture has more pixels than the window has units; dividing by
        // the ratio gives the window's size again.
        QCOMPARE(shot.size() / shot.devicePixelRatio(), size);
        QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
        const QString out = QStringLiteral(TELL_BINARY_DIR "/screenshots/transcript-local-%1x%2.png").arg(size.width()).arg(size.height());
        QVERIFY(shot.save(out));
        // The marked row is yellow somewhere on screen.
        bool yellow = false;
        // Looks down the middle column at every fourth pixel. A row of text is taller than that,
        // so the marked one cannot be stepped over.
        for (int y = 0; y < shot.height() && !yellow; y += 4) {
            yellow = shot.pixel(shot.width() / 2, y) == qRgb(255, 255, 0);
        }
        QVERIFY(yellow);
    }

private:
    static QStringList FixtureTexts(const TranscriptLocal *local) { return LocalFixture::texts(local); }
};

int main(int argc, char **argv)
{
    // Widgets need a QApplication, so it is made before the test object and outlives it.
    QApplication app(argc, argv);
    TestTranscriptLocal t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_TranscriptLocal.moc"
