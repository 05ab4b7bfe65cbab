// The caseview protocol of StenoDataProcessor, its folding of the code
// stream, the two modes and the end-of-packet rule.
#include "StreamFixture.h"
#include "TestDecoder.h"

#include <QTest>
#include <ctime>
#include <memory>

namespace {

const QTime kNow(9, 0, 0);

// 8-bit codes as the host sends them: codes of 128 and up as UTF-8 pairs.
QByteArray wire(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes) {
        if (c < 128) {
            out.append(char(c));
        } else {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

QByteArray text(const char *s)
{
    return QByteArray(s);
}

// Repeats `line` (ended by a line feed) `n` times.
QByteArray lines(int n, const char *line = "L")
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        out += QByteArray(line) + '\n';
    }
    return out;
}

} // namespace

class TestCaseviewDecoder : public QObject {
    Q_OBJECT

private slots:
    void workedExamples_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QStringList>("doc");
        QTest::addColumn<QString>("lastLatestInfo");

        QTest::addRow("C3 B9 is the time marker; time word CA53 reads 10:30:20")
            << text("AB") + wire({249}) + text("CA53\n") << kNow
            << QStringList{"1:1 10:30:20 0 AB\\x1f\\x1f\\x1f\\x1f\\x1f\\x0a"} << "latestInfo(10:30:21,0,2,1)";
        QTest::addRow("a line without time code is stamped now; 23:59:59 rolls over")
            << text("late\n") << QTime(23, 59, 59) << QStringList{"1:1 23:59:59 0 late\\x0a"}
            << "latestInfo(00:00:00,0,2,1)";
        QTest::addRow("codes 250 to 255 end a line too")
            << text("a") + wire({250}) + text("b") + wire({255}) << kNow
            << QStringList{"1:1 09:00:00 0 a\\x0a", "1:2 09:00:00 0 b\\x0a"} << "latestInfo(09:00:01,0,3,1)";
        QTest::addRow("page 0005 after page 7 is page 8, then 0009 is page 9")
            << wire({12}) + text("0007x\n") + wire({27}) + text("0005y\n") + wire({12}) + text("0009z\n") << kNow
            << QStringList{"7:1 09:00:00 0 x\\x0a", "8:1 09:00:00 0 y\\x0a", "9:1 09:00:00 0 z\\x0a"}
            << "latestInfo(09:00:01,0,2,9)";
        QTest::addRow("a page code that is not decimal advances the page by one")
            << wire({12}) + text("ab12q\n") << kNow << QStringList{"2:1 09:00:00 0 q\\x0a"}
            << "latestInfo(09:00:01,0,2,2)";
        QTest::addRow("line 28 stays on page 1, the next line is line 1 of page 2")
            << lines(29) << kNow << [] {
                   QStringList l;
                   for (int i = 1; i <= 28; ++i) {
                       l << QStringLiteral("1:%1 09:00:00 0 L\\x0a").arg(i);
                   }
                   return l << "2:1 09:00:00 0 L\\x0a";
               }() << "latestInfo(09:00:01,0,2,2)";
        QTest::addRow("backspace at a line start joins it to the line before")
            << text("one\n") + wire({8}) + text(" two\n") << kNow << QStringList{"1:1 09:00:00 0 one two\\x0a"}
            << "latestInfo(09:00:01,0,2,1)";
        QTest::addRow("backspace at the very start changes nothing")
            << wire({8, 8}) + text("x\n") << kNow << QStringList{"1:1 09:00:00 0 x\\x0a"}
            << "latestInfo(09:00:01,0,2,1)";
        QTest::addRow("blocks 14 and 15 drop 13 and 8 codes whatever they are")
            << wire({14}) + QByteArray(13, '\n') + wire({15}) + QByteArray(8, '\x08') + text("k\n") << kNow
            << QStringList{"1:1 09:00:00 0 k\\x0a"} << "latestInfo(09:00:01,0,2,1)";
        QTest::addRow("a bad time code gives 00:00:00")
            << wire({249}) + text("12zz\n") << kNow << QStringList{"1:1 00:00:00 0 \\x1f\\x1f\\x1f\\x1f\\x1f\\x0a"}
            << "latestInfo(00:00:01,0,2,1)";
    }
    void workedExamples()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QTime, now);
        // Whole, and split at every byte: the split may fall inside a pair,
        // a time code, a page code or a block.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            TestDecoder d(Protocol::Caseview, true, now);
            d.feedSplit(stream, cut);
            QTEST(d.doc(), "doc");
            QTEST(d.control.named("latestInfo").last(), "lastLatestInfo");
        }
    }

    void liveModeReportsAsItDecodes()
    {
        TestDecoder d(Protocol::Caseview, true);
        d.feed(text("ab") + wire({200}) + text("\n") + wire({8}) + wire({8}));
        QCOMPARE(d.control.calls,
                 QStringList({"updateLineData(a)", "updateLineData(ab)", "updateLineData(ab\\xc8)",
                              "lineAdd(1:1 09:00:00 0 ab\\xc8\\x0a)", "latestInfo(09:00:01,0,2,1)", "lineRmv()",
                              "latestInfo(09:00:00,0,1,1)", "updateLineData(ab\\xc8)", "updateLineData(ab)"}));
        // Control codes and codes from 249 are not shown.
        QCOMPARE(StenoDataProcessor::caseviewDisplay(QByteArray("a\x1f\x07\xf8\xf9z")), QString("a\u00f8z"));
    }

    void historyModeHandsOverOnceAtTheEndOfTheBacklog()
    {
        TestDecoder d(Protocol::Caseview, false);
        const QByteArray backlog = lines(3, "history line") + text("open");
        d.feed(backlog);
        // A long packet: the backlog goes on; the control hears only line ends.
        QCOMPARE(d.control.calls, QStringList({"latestInfo(09:00:01,0,2,1)", "latestInfo(09:00:01,0,3,1)",
                                               "latestInfo(09:00:01,0,4,1)"}));
        d.feed(text(" end"));     // under 16 bytes: the backlog has ended
        QCOMPARE(d.control.named("lineAdd") + d.control.named("lineRmv"), QStringList());
        QCOMPARE(d.control.calls.size(), 5); // three line ends, the hand-over and the open line
        QCOMPARE(d.control.calls.at(3), QString("historyLineData(1:1 09:00:00 0 history line\\x0a | "
                                                "1:2 09:00:00 0 history line\\x0a | "
                                                "1:3 09:00:00 0 history line\\x0a)"));
        QCOMPARE(d.control.calls.at(4), QString("updateLineData(open end)"));

        // The full size counts, header included: a short payload in a long
        // packet does not end the backlog.
        d.control.calls.clear();
        d.feed(QByteArray(20, 'h') + "x", 20);
        QCOMPARE(d.control.calls, QStringList());
        QCOMPARE(d.steno.lineBuffer(), QByteArray("open endx"));
    }

    // Without a time source of its own the decoder stamps a line with no
    // time code with the local time of day, in a zone far from UTC too.
    void theDefaultClockIsLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("UTC-10") << QByteArray("Pacific/Honolulu");
        QTest::newRow("UTC+5:45") << QByteArray("Asia/Kathmandu");
    }
    void theDefaultClockIsLocalTime()
    {
        QFETCH(QByteArray, zone);
        const QByteArray was = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        RecordingListener control;
        // Made in the zone: the offset the clock keeps is asked at its first use.
        auto steno = std::make_unique<StenoDataProcessor>(control);
        steno->setStenoRender(true);
        const QTime before = QTime::currentTime();
        if (zone != "UTC") // the zone took: local time is not UTC's
            QVERIFY(qAbs(before.secsTo(QDateTime::currentDateTimeUtc().time())) > 3000);
        steno->processCaseview(QByteArrayView("No time code\n"));
        const QTime after = QTime::currentTime();
        const QTime stamped = QTime::fromString(steno->docData().value(0).timestamp(), QStringLiteral("HH:mm:ss"));
        if (was.isEmpty()) qunsetenv("TZ"); else qputenv("TZ", was);
        tzset();
        QVERIFY(stamped.isValid());
        const int s = stamped.msecsSinceStartOfDay() / 1000;
        QVERIFY2(s >= before.msecsSinceStartOfDay() / 1000 && s <= after.msecsSinceStartOfDay() / 1000 + 1,
                 qPrintable(stamped.toString() + u' ' + before.toString()));
    }

    void resetStartsAgain()
    {
        TestDecoder d(Protocol::Caseview, true);
        d.feed(wire({12}) + text("0040a\n") + wire({249}) + text("12"));
        d.control.calls.clear();
        d.steno.resetDoc();
        QCOMPARE(d.control.calls, QStringList{"latestInfo(09:00:00,0,1,1)"});
        QCOMPARE(d.steno.pageCounter(), 1);
        QCOMPARE(d.steno.lineCounter(), 1);
        QVERIFY(d.steno.docData().isEmpty());
        QVERIFY(d.steno.stenoRender()); // the mode is the screen's
        // The half-read time code is gone: these are text again.
        d.feed(text("34\n"));
        QCOMPARE(d.doc(), QStringList{"1:1 09:00:00 0 34\\x0a"});
    }

    void recordedSessionInEverySplit()
    {
        checkEverySplit(Protocol::Caseview, fixture::readHex(QStringLiteral("caseview-session.hex")),
                        fixture::readLines(QStringLiteral("caseview-session.lines"), "09:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestCaseviewDecoder)
#include "tst_CaseviewDecoder.moc"
