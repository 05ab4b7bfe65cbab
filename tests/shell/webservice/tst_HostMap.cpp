// The host map that points the app at servers of one's own: its setting's
// form, and which addresses and domains it rewrites.
#include "shell/webservice/HostMap.h"

#include <QtTest>

class TestHostMap : public QObject {
    Q_OBJECT
private slots:
    void mapping_data()
    {
        // Rows are plain text pairs: an input and the whole text expected back, which equals the
        // input where no item of the setting applies.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("mapped");
        QTest::addRow("domain") << "acme.example" << "127.0.0.1:8081";
        QTest::addRow("domain in capitals") << "ACME.Example" << "127.0.0.1:8081";
        QTest::addRow("other domain") << "other.example" << "other.example";
        // The item for this host names no scheme, so it serves https as well; the host gives way
        // to the item's target while scheme and path stay.
        QTest::addRow("gateway address") << "https://dashboard.tellarion.com/amfphp/gateway.php"
                                         << "https://127.0.0.1:8443/amfphp/gateway.php";
        QTest::addRow("address keeps its query") << "http://acme.example/getamf.php?x=1" << "http://127.0.0.1:8081/getamf.php?x=1";
        QTest::addRow("address of another host") << "http://elsewhere.example/a" << "http://elsewhere.example/a";
        // The account's file storage over HTTPS on its own port, its web server plain.
        QTest::addRow("https address, its scheme's item") << "https://acme.example/nstorage/exhibitImage.php?xf=a&page=2"
                                                          << "https://127.0.0.1:8444/nstorage/exhibitImage.php?xf=a&page=2";
        QTest::addRow("scheme's item, any letter case") << "HTTPS://Acme.Example/x" << "https://127.0.0.1:8444/x";
        QTest::addRow("http address, the plain item") << "http://acme.example/skins/a.css" << "http://127.0.0.1:8081/skins/a.css";
        QTest::addRow("scheme's item only for its scheme") << "http://files.example/a" << "http://files.example/a";
        QTest::addRow("scheme's item, https") << "https://files.example/a" << "https://127.0.0.1:9000/a";
    }
    void mapping()
    {
        QFETCH(QString, input);
        QFETCH(QString, mapped);
        QStringList rejected;
        // One map serves all rows. acme.example stands in it twice, so a plain domain or http
        // address gets port 8081, but https gets 8444.
        const HostMap map = HostMap::parse(
            QStringLiteral("acme.example=127.0.0.1:8081, dashboard.tellarion.com=127.0.0.1:8443,broken,=x:1,a=b/c,"
                           "HTTPS://acme.example=127.0.0.1:8444,https://files.example=127.0.0.1:9000,https://=x:1,ftp://f=x:1"),
            &rejected);
        // Bad items are reported unchanged in the setting's order and don't stop the good ones
        // around them: no equals sign, no host, a path in the target, a foreign scheme.
        QCOMPARE(rejected, (QStringList{"broken", "=x:1", "a=b/c", "https://=x:1", "ftp://f=x:1"}));
        // The input's form picks the method: with "://" it is mapped as an address, otherwise as a
        // bare domain.
        QCOMPARE(input.contains(u"://") ? map.mapAddress(input) : map.mapDomain(input), mapped);
    }
};

QTEST_GUILESS_MAIN(TestHostMap)
#include "tst_HostMap.moc"
