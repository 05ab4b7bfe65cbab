// The export formats, checked against their worked examples and by readers
// that no one here wrote: unrtf for the RTF, tidy for the HTML.
#include "transcript/StenoConverter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

// One transcript line in short form. The two pointers are only borrowed, so rows are written with
// string literals; text is decoded as UTF-8 in make().
struct Row {
    int page;
    int line;
    const char *time;
    const char *text;
    bool marked;
};

// Builds each line from a keyed record. The mark is not among those keys, so it is set separately
// once the object exists.
QList<MobileLineObject> make(std::initializer_list<Row> rows)
{
    QList<MobileLineObject> out;
    for (const Row &r : rows) {
        MobileLineObject row(amf::Value::record({{"pagenum", r.page},
                                                 {"linenum", r.line},
                                                 {"timestamp", r.time},
                                                 {"buffer", QString::fromUtf8(r.text)}}));
        row.setMarked(r.marked);
        out << row;
    }
    return out;
}

QList<MobileLineObject> pages(const QList<int> &pageOfEachLine)
{
    QList<MobileLineObject> out;
    int line = 0, last = -1;
    for (int p : pageOfEachLine) {
        line = p == last ? line + 1 : 1;
        last = p;
        out << MobileLineObject(amf::Value::record({{"pagenum", p}, {"linenum", line}, {"timestamp", "10:00:00"}}));
    }
    return out;
}

// A run of n lines on one page; runs are joined with + to describe a whole transcript.
QList<int> repeat(int page, int n)
{
    return QList<int>(n, page);
}

// The value of "key=" in a PTF document.
QString ptfField(const QString &doc, const QString &key)
{
    // The first line that starts with the key wins. A key that occurs twice, such as "name", would
    // give the value from the CaseInfo block.
    for (const QString &line : doc.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(key + u'=')) {
            return line.mid(key.size() + 1);
        }
    }
    // A marker that differs from the empty string, so a key with an empty value can be told from a
    // key that is not there.
    return QStringLiteral("<missing>");
}

// Runs `program` on `input` written to a file; its exit code and output.
std::pair<int, QString> runOn(const QString &program, QStringList args, const QByteArray &input, const char *ext)
{
    // The folder is deleted when this function returns, which is after the process has been waited
    // for.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.") + ext);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(input) != input.size()) {
        return {-1, QStringLiteral("cannot write %1").arg(path)};
    }
    // Closing flushes the buffered bytes, so the other process finds the whole document on disk.
    f.close();
    QProcess p;
    // tidy reports on standard error; merging the channels brings its messages into the returned
    // text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args << path);
    // False both when the program could not be started and when it has not ended after 30 seconds.
    // The text returned with -1 then names the program and the reason.
    if (!p.waitForFinished(30000)) {
        return {-1, program + QStringLiteral(" did not run: ") + p.errorString()};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// Mixes letters below U+0100 with the euro sign, the dash and the curly apostrophe above it, so
// both shorter and longer character codes are escaped and read back.
const char *const kAccents = "Mr. Ren\u00e9 M\u00fcller-Pe\u00f1a paid \u20ac5 \u2014 that\u2019s all";

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestStenoConverter : public QObject {
    Q_OBJECT

private slots:
    void emptyAndAbsent()
    {
        // No list at all gives the NO_DATA text in every format, while an empty list, below, gives
        // a complete document without lines.
        const StenoConverter none(std::nullopt);
        QCOMPARE(none.toHtml("timestamp"), StenoConverter::NO_DATA);
        QCOMPARE(none.toPtf(), StenoConverter::NO_DATA);
        QCOMPARE(none.toRtf("timestamp"), StenoConverter::NO_DATA);

        const StenoConverter empty(QList<MobileLineObject>{});
        QVERIFY(empty.toHtml("timestamp").endsWith("line-height: 2; } .stamp { padding-right: 6px; } "
                                                   ".stamp span, .highlight { background-color: #ffff00; } "
                                                   "--> </style></head><body><p></p></body></html>"));
        const QString ptf = empty.toPtf(QDate(2026, 3, 4));
        QCOMPARE(ptfField(ptf, "datetime"), QString());
        // Each list item is followed by a comma, and a list without items is still written as a
        // single comma.
        QCOMPARE(ptfField(ptf, "pagenames"), QString(","));
        QCOMPARE(ptfField(ptf, "linenames"), QString(","));
        QCOMPARE(ptfField(ptf, "linetimestamps"), QString(","));
        // With no page break to measure a page by, the page length falls back to 28.
        QCOMPARE(ptfField(ptf, "pagelen"), QString("28"));
        QVERIFY(ptf.endsWith("begin=Annotations\r\nend=Annotations\r\nbegin=Text\r\nend=Text\r\n"));
        // The two line breaks both belong to the header, one after the font table and one after
        // \fs22. Each transcript line would add another.
        QCOMPARE(empty.toRtf("none").count(QStringLiteral("\r\n")), 2);
        QVERIFY(empty.toRtf("none").endsWith("\\fs22\r\n}"));
    }

    void ptfWorkedExample()
    {
        // Three lines over two pages, with the second marked: just enough for a page break, a mark
        // and a restart of the line numbers.
        const StenoConverter c(make({{1, 1, "10:00:01", "first", false},
                                     {1, 2, "10:00:05", "second", true},
                                     {2, 1, "10:00:09", "third", false}}));
        // The date is passed in, so the expected text does not depend on the day the test runs.
        const QString ptf = c.toPtf(QDate(2026, 3, 4));
        // The datetime takes its day from the argument and its time from the first line's stamp.
        // The month is padded to two digits but the day is not: 4 March gives "2026 03 4". Entries
        // 16 and 17 fall between the two slices and are left to the checks by key below.
        QCOMPARE(ptf.split("\r\n").mid(0, 16),
                 QStringList({"begin=Head", "type=ptf", "version=1.3", "end=Head", "begin=CaseInfo", "path=", "name=",
                              "end=CaseInfo", "begin=TranscriptInfo", "datetime=2026 03 4 10 00 01", "name=",
                              "begin=DocLevelIssues", "end=DocLevelIssues", "begin=comments", "end=comments",
                              "pagenames=1,2,"}));
        QCOMPARE(ptf.split("\r\n").mid(18, 12),
                 QStringList({"firstpage=1", "pagelen=2", "end=TranscriptInfo", "begin=ActiveIssues",
                              "begin=IssueNumbering", "end=IssueNumbering", "begin=IssueColor", "end=IssueColor",
                              "end=ActiveIssues", "begin=DeletedIssues", "end=DeletedIssues", "begin=Annotations"}));
        QCOMPARE(ptfField(ptf, "datetime"), QString("2026 03 4 10 00 01"));
        QCOMPARE(ptfField(ptf, "pagenames"), QString("1,2,"));
        // The first page has two lines, so numbers cycle after 2 and the third line gets 1.
        QCOMPARE(ptfField(ptf, "linenames"), QString("1,2,1,"));
        QCOMPARE(ptfField(ptf, "linetimestamps"), QString("10:00:01:000,10:00:05:000,10:00:09:000,"));
        QCOMPARE(ptfField(ptf, "firstpage"), QString("1"));
        QCOMPARE(ptfField(ptf, "pagelen"), QString("2"));
        // Annotations count lines from zero over the whole transcript, so the marked second line
        // is quick=1, the same number it has in the Text block.
        QVERIFY(ptf.contains("begin=Annotations\r\nquick=1\r\nend=Annotations\r\n"));
        // The page break takes no number of its own: the count goes on from 1 to 2 across fmt=pb.
        QVERIFY(ptf.endsWith("begin=Text\r\n0=first\r\n1=second\r\nfmt=pb\r\n2=third\r\nend=Text\r\n"));
    }

    void ptfLineNames_data()
    {
        QTest::addColumn<QList<MobileLineObject>>("rows");
        QTest::addColumn<QString>("pagenames");
        QTest::addColumn<QString>("linenames");
        QTest::addColumn<QString>("pagelen");
        QStringList forty;
        for (int i = 1; i <= 40; ++i) {
            forty << QString::number(i);
        }
        // The 28 is only the reported length here. The line names do not wrap at it but run on to
        // 40.
        QTest::addRow("one page of 40 lines") << pages(repeat(1, 40)) << "1," << forty.join(',') + ',' << "28";
        // The break after three lines fixes the cycle at 3. The seven lines of page 2 are then
        // named 1,2,3,1,2,3,1, although their own line numbers run from 1 to 7.
        QTest::addRow("a first page of 3 sets the cycle")
            << pages(repeat(1, 3) + repeat(2, 7)) << "1,2," << "1,2,3,1,2,3,1,2,3,1," << "3";
        // The rise from 5 to 6 sets a cycle of 2. The fall from 6 to 1 adds no page name, and the
        // rise to 7 adds one again, hence "5,6,7,".
        QTest::addRow("a fall in page numbers is no page break")
            << pages(QList<int>{5, 5, 6, 6, 1, 1, 7}) << "5,6,7," << "1,2,1,2,1,2,1," << "2";
    }
    void ptfLineNames()
    {
        QFETCH(QList<MobileLineObject>, rows);
        // No date is given, as none of the three fields compared holds one.
        const QString ptf = StenoConverter(rows).toPtf();
        QTEST(ptfField(ptf, "pagenames"), "pagenames");
        QTEST(ptfField(ptf, "linenames"), "linenames");
        QTEST(ptfField(ptf, "pagelen"), "pagelen");
    }

    void stampsAndMarks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rtf");
        // With stamps shown, a mark colours only the stamp: an inner span in HTML, a highlight
        // switched on and off around it in RTF. The text after it stays plain.
        QTest::addRow("time stamps")
            << "timestamp"
            << "<span class=\"stamp\"><span>10:00:00</span></span> Q. Seen it?<br/>"
               "<span class=\"stamp\">10:00:04</span> A. Yes.<br/>"
            << "\\highlight2\\cb2 10:00:00\\highlight0\\cb1\\tab Q. Seen it?\\par\r\n10:00:04\\tab A. Yes.\\par\r\n";
        QTest::addRow("page and line stamps")
            << "pagenum"
            << "<span class=\"stamp\"><span>P0003:01</span></span> Q. Seen it?<br/>"
               "<span class=\"stamp\">      12</span> A. Yes.<br/>"
            << "\\highlight2\\cb2 P0003:01\\highlight0\\cb1\\tab Q. Seen it?\\par\r\n      12\\tab A. Yes.\\par\r\n";
        // Without a stamp to colour, the mark moves to the text itself.
        QTest::addRow("no stamps: whole texts marked")
            << "none" << "<span class=\"highlight\">Q. Seen it?</span><br/>A. Yes.<br/>"
            << "\\highlight2\\cb2 Q. Seen it?\\highlight0\\cb1\\par\r\nA. Yes.\\par\r\n";
    }
    void stampsAndMarks()
    {
        QFETCH(QString, type);
        // The first text ends in a control character and a newline, the second in two blanks. The
        // expected columns hold none of these, so trailing characters of this kind must be
        // trimmed.
        const StenoConverter c(make({{3, 1, "10:00:00", "Q. Seen it?\x1f\n", true}, {3, 12, "10:00:04", "A. Yes.  ", false}}));
        const QString html = c.toHtml(type);
        // Cuts out just the lines: 9 is the length of "<body><p>", and the closing tags are
        // chopped off the end.
        QTEST(html.mid(html.indexOf("<body><p>") + 9).chopped(QString("</p></body></html>").size()), "html");
        const QString rtf = c.toRtf(type);
        // 7 is the length of "\fs22" with its line break; the one character chopped is the brace
        // that closes the document.
        QTEST(rtf.mid(rtf.indexOf("\\fs22\r\n") + 7).chopped(1), "rtf");
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("rtf");
        // The backslashes put before the braces must not be escaped a second time, so a single
        // pass over the characters is expected. HTML gives these characters no meaning and leaves
        // them alone.
        QTest::addRow("RTF specials, one by one") << "a{b}\\" << "a{b}\\" << "a\\{b\\}\\\\";
        QTest::addRow("HTML specials") << "a & b < c > d" << "a &amp; b &lt; c &gt; d" << "a & b < c > d";
        QTest::addRow("accents: character references, \\u escapes with a plain fallback")
            << "Ren\u00e9 \u20ac" << "Ren&#233; &#8364;" << "Ren{\\u233e} {\\u8364?}";
        // The braces around each escape end it. Without them a following blank could be read as
        // the end of the control word, or a following digit as part of the number.
        QTest::addRow("a blank or digit after an escape is never its fallback")
            << "\u00a0" "1\u00b2" << "&#160;1&#178;" << "{\\u160?}1{\\u178?}";
        // RTF takes signed 16-bit numbers, so the character goes out as its surrogate pair: 0xD83D
        // is 55357, less 65536 gives -10179, and 0xDE00 gives -8704. HTML takes the code point
        // whole, 128512.
        QTest::addRow("beyond the BMP: two signed escapes") << "\U0001F600" << "&#128512;" << "{\\u-10179?}{\\u-8704?}";
    }
    void escapes()
    {
        QFETCH(QString, text);
        QTEST(StenoConverter::htmlEscaped(text), "html");
        QTEST(StenoConverter::rtfEscaped(text), "rtf");
        // Stamps from outside are escaped too.
        const StenoConverter c(make({{1, 2, "<b>{x}", "", false}}));
        QVERIFY(c.toRtf("timestamp").contains("\\{x\\}\\tab"));
        QVERIFY(c.toHtml("timestamp").contains("&lt;b&gt;{x}"));
    }

    void rtfIsSevenBitAndReadByUnrtf()
    {
        const StenoConverter c(make({{1, 1, "10:00:00", kAccents, true}, {1, 2, "10:00:01", "braces {x} and \\", false}}));
        const QByteArray rtf = c.toRtf("timestamp").toUtf8();
        // A character that was missed by the escaping would show up in UTF-8 as bytes of 128 and
        // more. The cast is needed because char may be signed.
        for (char ch : rtf) {
            QVERIFY2(quint8(ch) < 128, "the RTF is 7-bit");
        }
        // Colour 0 is the empty entry before the first semicolon, so white is 1 and yellow is 2.
        // The \highlight2 and \cb2 around marks depend on this order.
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
                               "{\\colortbl;\\red255\\green255\\blue255;\\red255\\green255\\blue0;}\\viewkind4"));
        const auto [code, out] = runOn(QStringLiteral("unrtf"), {QStringLiteral("--html")}, rtf, "rtf");
        QCOMPARE(code, 0);
        // unrtf may write characters as HTML entities; reading its output back to plain text lets
        // the original string be compared.
        const QString text = QTextDocumentFragment::fromHtml(out).toPlainText();
        QVERIFY2(text.contains(QString::fromUtf8(kAccents)), qPrintable(text));
        QVERIFY2(text.contains("braces {x} and \\"), qPrintable(text));
        QVERIFY2(text.contains("10:00:01"), qPrintable(text));
    }

    void htmlPassesTidy_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addRow("time stamps") << "timestamp";
        QTest::addRow("page stamps") << "pagenum";
        QTest::addRow("no stamps") << "none";
    }
    void htmlPassesTidy()
    {
        QFETCH(QString, type);
        // The middle row holds markup as transcript text. It must reach the page as visible text,
        // and not open or close elements there.
        const StenoConverter c(make({{1, 1, "10:00:00", kAccents, true},
                                     {1, 2, "10:00:01", "<script>alert(1)</script> & </p>", false},
                                     {1, 3, "10:00:02", "marked", true}}));
        const QByteArray html = c.toHtml(type).toUtf8();
        for (char ch : html) {
            QVERIFY2(quint8(ch) < 128, "the HTML is 7-bit");
        }
        // As XML: well formed, no messages at all.
        const auto [xmlCode, xmlOut] = runOn(QStringLiteral("tidy"), {"-xml", "-q", "-e"}, html, "html");
        // tidy exits with 0 when it has nothing to report, 1 for warnings and 2 for errors.
        QVERIFY2(xmlCode == 0 && xmlOut.isEmpty(), qPrintable(xmlOut));
        // As HTML: no errors, and no warnings but the missing doctype and
        // title that the document's fixed head leaves out.
        const auto [code, out] = runOn(QStringLiteral("tidy"), {"-q", "-e", "-utf8"}, html, "html");
        // A run that did not take place gives -1 and passes here, but its message is then
        // collected as an unexpected line and fails the check after the loop.
        QVERIFY2(code < 2, qPrintable(out));
        QStringList other;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.contains("missing <!DOCTYPE>") && !line.contains("inserting missing 'title'")) {
                other << line;
            }
        }
        QVERIFY2(other.isEmpty(), qPrintable(other.join(u'\n')));
        const QString text = QTextDocumentFragment::fromHtml(QString::fromUtf8(html)).toPlainText();
        QVERIFY(text.contains(QString::fromUtf8(kAccents)));
        QVERIFY(text.contains("<script>alert(1)</script> & </p>"));
    }
};

// The tests read documents back through QTextDocumentFragment, a Qt Gui class, so they run under
// the full test main and not the guiless one.
QTEST_MAIN(TestStenoConverter)
#include "tst_StenoConverter.moc"
