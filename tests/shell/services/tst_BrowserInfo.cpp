// Client description: the installed app's fixed text, and the user-agent rules.
#include "shell/services/BrowserInfo.h"

#include <QTest>

using shell::BrowserInfo;

// Works on static calls alone, so there is no setup and no state passes between tests. Qt Test
// pairs a function ending in _data with the one of the same name and runs the latter once per row.
class tst_BrowserInfo : public QObject {
    Q_OBJECT
private slots:
    void installedAppGivesTheFixedTextEverywhere()
    {
        // Checked first because the three comparisons below would also hold if the fixed text were
        // empty.
        QVERIFY(!BrowserInfo::details().isEmpty());
        QCOMPARE(BrowserInfo::details(), BrowserInfo::kInstalledApp);
        QCOMPARE(BrowserInfo::type(), BrowserInfo::kInstalledApp);
        QCOMPARE(BrowserInfo::version(), BrowserInfo::kInstalledApp);
    }

    void userAgents_data()
    {
        QTest::addColumn<QString>("ua");
        QTest::addColumn<QString>("expected");
        // Holds both a Chrome and a Safari marker, so the rows that append a third marker test
        // which one wins and not where it stands in the text.
        const QString chromeSafari = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.1 Safari/537.36";
        QTest::addRow("Chrome beats Safari") << chromeSafari << "Chrome 120.0.1";
        QTest::addRow("Edge beats Chrome") << chromeSafari + " Edge/18.19041" << "Edge 18.19041";
        QTest::addRow("OPR beats Chrome, shown as Opera") << chromeSafari + " OPR/105.0.0.0" << "Opera 105.0.0.0";
        QTest::addRow("Safari alone") << "Mozilla/5.0 (Macintosh) AppleWebKit/605.1.15 Version/17.1 Safari/605.1.15" << "Safari 605.1.15";
        QTest::addRow("Firefox at the end") << "Mozilla/5.0 (X11; rv:121.0) Gecko/20100101 Firefox/121.0" << "Firefox 121.0";
        // A blank, not a slash, follows MSIE here, and the expected result is the bare name
        // without 8.0.
        QTest::addRow("MSIE keeps its own separator") << "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1)" << "IE";
        // The version runs up to the next blank, so the semicolon after 7.0 stays in it.
        QTest::addRow("Trident shown as IE") << "Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko" << "IE 7.0;";
        QTest::addRow("no marker") << "curl/8.4.0" << "Unknown Browser";
        QTest::addRow("empty") << "" << "Unknown Browser";
    }
    void userAgents()
    {
        QFETCH(QString, ua);
        QFETCH(QString, expected);
        QCOMPARE(BrowserInfo::describeUserAgent(ua), expected);
    }

    void typeAndVersion_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("version");
        QTest::addRow("name and version") << "Chrome 120.0.1" << "Chrome" << "120.0.1";
        // The text is cut at blanks: the first word is the type, the second the version, and x is
        // dropped.
        QTest::addRow("a third word is not the version") << "IE 7.0; x" << "IE" << "7.0;";
        QTest::addRow("no blank: the text for both") << "IE" << "IE" << "IE";
        QTest::addRow("unknown browser") << "Unknown Browser" << "Unknown" << "Browser";
    }
    void typeAndVersion()
    {
        QFETCH(QString, description);
        QFETCH(QString, type);
        QFETCH(QString, version);
        QCOMPARE(BrowserInfo::typeOf(description), type);
        QCOMPARE(BrowserInfo::versionOf(description), version);
    }
};

QTEST_GUILESS_MAIN(tst_BrowserInfo)
#include "tst_BrowserInfo.moc"
