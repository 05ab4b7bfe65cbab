/*
 * Builds transcript lines from AMF records and checks what they give back: defaults for absent
 * fields, converted numbers, page and time stamps, the words that a search sees, and the text of a
 * display row. The lines are made inside the tests, but the stamp mode is static in
 * MobileLineObject, so it outlives them and has to be put back. Mode changes are announced through
 * one LineModeNotifier instance. Where a test has a partner ending in _data, it runs once for each
 * row added there and fetches its input by column name.
 */
#include "transcript/LineModeNotifier.h"
#include "transcript/MobileLineObject.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

class TestLineObject : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. Without it, rowDisplayText
    // would leave the empty mode set for the tests that follow.
    void cleanup() { MobileLineObject::setMode(MobileLineObject::MODE_TIME); }

    void defaultsAndCreationTime()
    {
        const QTime before = QTime::currentTime();
        // A null value and a record without keys must give the same defaults.
        for (const amf::Value &rec : {amf::Value(), amf::Value::record()}) {
            const LineObject l(rec);
            QCOMPARE(l.page(), 0);
            QCOMPARE(l.lnum(), 0);
            QCOMPARE(l.xtime(), 0);
            QCOMPARE(l.rawdata(), QString());
            QCOMPARE(l.note(), QString());
            QVERIFY(!l.marked());
            // The creation time that timestamp() falls back on does not count as a timestamp of
            // the line's own.
            QVERIFY(!l.hasTimestamp());
            const QTime t = QTime::fromString(l.timestamp(), QStringLiteral("HH:mm:ss"));
            QVERIFY(t.isValid());
            // The stamp holds whole seconds and the clock moves on between the two readings, hence
            // the slack of two seconds.
            QVERIFY(qAbs(t.secsTo(before)) <= 2);
            QCOMPARE(l.lineInfo()[u"timestamp"].toString(), l.timestamp());
            // List equality counts the order too, so this fixes the sequence of the keys as well
            // as their names.
            QCOMPARE(l.lineInfo().keys(), QStringList({"buffer", "isMarked", "note", "linenum", "pagenum",
                                                       "timestamp", "xtime"}));
        }
    }

    void lineInfoCopiesOnlyGivenKeys()
    {
        LineObject l(amf::Value::record({{"buffer", "old"}, {"pagenum", 4}, {"linenum", 9}, {"isMarked", true},
                                         {"timestamp", "10:00:00"}, {"marked", false}, {"xtime", 7}}));
        l.setLineInfo(amf::Value::record({{"buffer", "new"}}));
        QCOMPARE(l.rawdata(), QString("new"));
        QCOMPARE(l.page(), 4);
        QCOMPARE(l.lnum(), 9);
        QCOMPARE(l.xtime(), 7);
        QVERIFY(l.marked()); // "marked" is not one of the record's keys
        QCOMPARE(l.timestamp(), QString("10:00:00"));
        // A null record carries no keys, so nothing is overwritten.
        l.setLineInfo(amf::Value::null());
        QCOMPARE(l.rawdata(), QString("new"));
    }

    void numberConversion_data()
    {
        QTest::addColumn<amf::Value>("in");
        QTest::addColumn<int>("out");
        QTest::addRow("fraction dropped") << amf::Value(12.9) << 12;
        // Cut towards zero: rounding down would give -4.
        QTest::addRow("negative fraction") << amf::Value(-3.7) << -3;
        QTest::addRow("numeric text") << amf::Value("42") << 42;
        QTest::addRow("not a number") << amf::Value("abc") << 0;
        // 4294967297 is 2^32 + 1, so the low 32 bits leave 1.
        QTest::addRow("wraps at 32 bits") << amf::Value(4294967297.0) << 1;
        QTest::addRow("null") << amf::Value::null() << 0;
    }
    void numberConversion()
    {
        QFETCH(amf::Value, in);
        QFETCH(int, out);
        const LineObject l(amf::Value::record({{"pagenum", in}}));
        QCOMPARE(l.page(), out);
    }

    void stamps_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("location");
        // The first line of a page names the page: "P", at least four digits, a colon and the line
        // in two digits.
        QTest::addRow("first line, page type") << 12 << 1 << "page" << "P0012:01" << "0012:01";
        QTest::addRow("first line, pagenum type") << 12 << 1 << "pagenum" << "P0012:01" << "0012:01";
        QTest::addRow("first line, empty type") << 12 << 1 << "" << "P0012:01" << "0012:01";
        // Six blanks stand in for the page, so that "      07" is as wide as "P0012:01" and the
        // texts line up. The location still names the page.
        QTest::addRow("other line") << 12 << 7 << "page" << "      07" << "0012:07";
        // The stamp is one blank, but the location is empty.
        QTest::addRow("none") << 12 << 7 << "none" << " " << "";
        QTest::addRow("time") << 12 << 7 << "timestamp" << "09:08:07" << "09:08:07";
        QTest::addRow("long page not cut") << 12345 << 1 << "page" << "P12345:01" << "12345:01";
    }
    void stamps()
    {
        QFETCH(int, page);
        QFETCH(int, line);
        QFETCH(QString, type);
        LineObject l(amf::Value::record({{"pagenum", page}, {"linenum", line}, {"timestamp", "09:08:07"},
                                         {"buffer", "Text"}}));
        QTEST(l.getStamp(type), "stamp");
        QTEST(l.getLocation(type), "location");
        QFETCH(QString, stamp);
        // Two blanks part the stamp from the text. With "none" they are left out and only the
        // blank stamp remains, giving " Text" and the line end.
        QCOMPARE(l.renderAs(type), stamp + (type == "none" ? "" : "  ") + "Text\n");
    }

    void rowDisplayText()
    {
        MobileLineObject row(amf::Value::record({{"buffer", "  Q.\tDid you see it?  \n"}, {"pagenum", 3},
                                                 {"linenum", 1}, {"timestamp", "10:30:00"}}));
        // The tab inside and the white space at the end go; the leading blanks stay.
        QCOMPARE(row.text(), QString("  Q.Did you see it?"));
        QCOMPARE(row.textNoWrap(), row.text());
        // Four blanks: two as separator and two from the text itself.
        QCOMPARE(row.stampAndText(), QString("10:30:00    Q.Did you see it?"));

        QSignalSpy spy(&LineModeNotifier::instance(), &LineModeNotifier::modeChanged);
        MobileLineObject::setMode(MobileLineObject::MODE_PAGE);
        QCOMPARE(row.timeStamp(), QString("P0003:01"));
        MobileLineObject::setMode(QString());
        MobileLineObject::setMode(QString());
        // Three calls but two signals: setting the empty mode a second time changes nothing and is
        // not announced.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(row.timeStamp(), QString());
        // The separator stays even when the stamp is empty, so the text still starts after four
        // blanks.
        QCOMPARE(row.stampAndText(), QString("    Q.Did you see it?"));
    }

    void rtrim_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addRow("absent") << QString() << "";
        QTest::addRow("blanks only") << "   " << "";
        QTest::addRow("trailing mixed white space") << " a b \t\r\n" << " a b";
    }
    void rtrim()
    {
        QFETCH(QString, in);
        QTEST(MobileLineObject::rtrim(in), "out");
    }

    void searchableWords_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("emptyIsNoise");
        QTest::addColumn<QStringList>("words");
        // The second blank after "Q." makes an empty word, which is kept because the noise list
        // has no empty entry. "q", "did", "you", "see" and "the" are noise.
        QTest::addRow("noise, empty word and time") << "Q.  Did you see the 10:30 train?" << false
                                                    << QStringList{"", "10:30", "train"};
        QTest::addRow("empty word as noise") << "Q.  Did you see the 10:30 train?" << true
                                             << QStringList{"10:30", "train"};
        QTest::addRow("words with an apostrophe can be noise") << "It's yours, Smith's" << false
                                                              << QStringList{"smith's"};
        // Words that start with a digit keep their inner point; in the others points, hyphens and
        // the accented letter are dropped, so "A.M." becomes "am" and "café" becomes "caf".
        QTest::addRow("numeric rule") << "3.5 3.5a Mr. A.M. x-ray caf\u00e9" << false
                                      << QStringList{"3.5", "3.5a", "mr", "am", "xray", "caf"};
        // Two leading blanks give two empty words and the double blank after "12:" a third. "12:"
        // keeps its colon, while "W12;", which starts with a letter, loses the semicolon.
        QTest::addRow("leading and double spaces, capitals, end of text") << "  EXHIBIT 12:  W12;" << false
                                                                          << QStringList{"", "", "exhibit", "12:", "",
                                                                                         "w12"};
    }
    void searchableWords()
    {
        QFETCH(QString, raw);
        QFETCH(bool, emptyIsNoise);
        LineObject l(amf::Value::record({{"buffer", raw}}));
        if (emptyIsNoise) {
            // With an empty string added to the filter, the empty words drop out like other noise.
            l.setNoiseFilter(LineObject::KEYWORD_NOISE() + QStringList{QString()});
        }
        QTEST(l.searchableBufferParts(), "words");
    }

    void noiseListIsTheClassList()
    {
        QStringList words = LineObject::KEYWORD_NOISE();
        words.removeDuplicates();
        QCOMPARE(words.size(), 150); // 26 letters and 124 words, none twice
        // filter() keeps only the matching words, so equality means that every word consists of
        // small letters and apostrophes.
        QCOMPARE(words.filter(QRegularExpression("^[a-z']+$")), words);
        QVERIFY(!words.contains(QString()));
        QCOMPARE(LineObject().noiseFilter(), LineObject::KEYWORD_NOISE());
    }

    void keywordMatching()
    {
        LineObject l(amf::Value::record({{"buffer", "The trains and the train station"}}));
        // By default a keyword matches inside longer words and in any case; the words come back in
        // small letters, in text order. The true in the next call asks for whole words.
        QCOMPARE(l.keywordFind("TRAIN"), QStringList({"trains", "train"}));
        QCOMPARE(l.keywordFind("train", nullptr, true), QStringList({"train"}));
        // The keyword loses its punctuation and capital, just as the words of the text do.
        QVERIFY(l.hasKeyword("Station!"));
        QVERIFY(!l.hasKeyword("the"));
        QVERIFY(l.hasKeyword("the", true, false));
        const QStringList noise{"station"};
        QCOMPARE(l.keywordFind("station", &noise), QStringList());
        // A noise list passed to a search stays on the line as its filter after the call.
        QCOMPARE(l.noiseFilter(), noise);
    }

    void replaceFirstOnly()
    {
        LineObject l(amf::Value::record({{"buffer", "no, no"}}));
        QVERIFY(l.replace("no", "yes"));
        QCOMPARE(l.rawdata(), QString("yes, no"));
        // The result tells whether the text was found; when it was not, the buffer is left alone.
        QVERIFY(!l.replace("maybe", "x"));
        QCOMPARE(l.rawdata(), QString("yes, no"));
    }
};

QTEST_GUILESS_MAIN(TestLineObject)
#include "tst_LineObject.moc"
