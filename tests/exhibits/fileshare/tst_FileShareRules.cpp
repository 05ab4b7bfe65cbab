// The file share's item rules: size labels at the unit boundaries, which
// items open as folders, the download address and its key, and the local
// name a participant-given file name becomes.
#include "exhibits/fileshare/FileShareItem.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using exhibits::FileShareItem;
// QTest identifies a column's type by its meta type, so amf::Value is declared as one for
// addColumn<amf::Value> and QFETCH in labelsAndFolders.
Q_DECLARE_METATYPE(amf::Value)

class TestFileShareRules : public QObject {
    Q_OBJECT
private slots:
    // The rows fix three significant digits, not a number of decimals: 512 / 1024 reads 0.500 KB
    // and 12 * 1048576 bytes reads 12.0 MB. At 1024000 bytes the unit is still KB; by 1048576 it
    // has become MB.
    void sizes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addRow("0") << 0.0 << "0.00 KB";
        QTest::addRow("512") << 512.0 << "0.500 KB";
        QTest::addRow("1000") << 1000.0 << "0.977 KB";
        QTest::addRow("100 KB") << 100.0 * 1024 << "100 KB";
        // 1023999 / 1024 is 999.999, which three digits round up to 1000. That no longer fits
        // three digits in plain form, so it takes the exponent form, the same text as the exact
        // 1000 KB in the next row.
        QTest::addRow("one byte short of 1000 KB") << 1000.0 * 1024 - 1 << "1.00e+3 KB";
        QTest::addRow("1000 KB") << 1000.0 * 1024 << "1.00e+3 KB";
        QTest::addRow("1 MB") << 1048576.0 << "1.00 MB";
        QTest::addRow("12 MB") << 12.0 * 1048576 << "12.0 MB";
        QTest::addRow("1500 MB") << 1500.0 * 1048576 << "1.50e+3 MB";
        QTest::addRow("a negative size reads as none") << -5.0 << "0.00 KB";
    }
    void sizes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(FileShareItem::sizeText(bytes), text);
    }

    // The label and the folder rule read different fields. A numeric is_dir of 1, even as text,
    // drops the size from the label, while the presence of children, even an empty list, makes the
    // item open as a folder. The second and third rows each set one without the other.
    void labelsAndFolders_data()
    {
        QTest::addColumn<amf::Value>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("folder");
        QTest::addRow("a file") << amf::Value::record({{"filename", "a.pdf"}, {"filesize", 512}, {"is_dir", 0}}) << "a.pdf [0.500 KB]" << false;
        QTest::addRow("a folder by is_dir \"1\" without children") << amf::Value::record({{"filename", "Docs"}, {"is_dir", "1"}}) << "Docs" << false;
        QTest::addRow("children make a folder whatever is_dir")
            << amf::Value::record({{"filename", "x"}, {"filesize", 0}, {"is_dir", 0}, {"children", amf::Value::list()}}) << "x [0.00 KB]" << true;
        // "yes" does not read as a number, so the size stays in the label; the size itself may be
        // text, 2048 / 1024 giving 2.00 KB. The tags in the name come back unescaped, so the label
        // is plain text.
        QTest::addRow("is_dir that is no number is a file") << amf::Value::record({{"filename", "<b>y</b>"}, {"filesize", "2048"}, {"is_dir", "yes"}})
                                                            << "<b>y</b> [2.00 KB]" << false;
    }
    void labelsAndFolders()
    {
        QFETCH(amf::Value, item);
        QFETCH(QString, label);
        QFETCH(bool, folder);
        QCOMPARE(FileShareItem::label(item), label);
        QCOMPARE(FileShareItem::opensAsFolder(item), folder);
    }

    void downloadAddressAndKey()
    {
        // A text id is the same number in the address and the key.
        const amf::Value item = amf::Value::record({{"id", "42"}});
        // The id is taken out once and used for both parts: fid=42 in the query and "7:42" under
        // the MD5 hash, whose hex form is the key.
        const qint64 id = FileShareItem::fileId(item);
        QCOMPARE(id, 42);
        const QString key = QString::fromLatin1(QCryptographicHash::hash("7:42", QCryptographicHash::Md5).toHex());
        QCOMPARE(FileShareItem::downloadAddress(QStringLiteral("acme.example"), QStringLiteral("7"), id),
                 QUrl(QStringLiteral("https://acme.example/fileshare/download.php?fid=42&key=") + key));
        QVERIFY(FileShareItem::isCloudItem(amf::Value::record({{"id", -1}})));
        QVERIFY(FileShareItem::isCloudItem(amf::Value::record({{"id", "-1"}})));
        QVERIFY(!FileShareItem::isCloudItem(amf::Value::record({{"id", 3}})));
        // An id that is no whole number gives -1, the same number that marks a cloud item in the
        // checks above.
        QCOMPARE(FileShareItem::fileId(amf::Value::record({{"id", "4.5"}})), -1);
        // A host that would change the address is refused.
        QVERIFY(!FileShareItem::downloadAddress(QStringLiteral("evil.example/x?"), QStringLiteral("7"), 1).isValid());
        // In a URL the text before an @ is user information, so the host would become what follows
        // it.
        QVERIFY(!FileShareItem::downloadAddress(QStringLiteral("user@evil.example"), QStringLiteral("7"), 1).isValid());
        QVERIFY(!FileShareItem::downloadAddress(QString(), QStringLiteral("7"), 1).isValid());
    }

    // The expected name is what follows the last slash or backslash, without control characters
    // and leading dots; if nothing is left it is "download". So "../../.bashrc" gives "bashrc",
    // and "..", "dir/" and an empty name all end as "download".
    void localNames_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("name");
        QTest::addRow("a plain name") << "report.pdf" << "report.pdf";
        QTest::addRow("a climbing path keeps the base name") << "../../.bashrc" << "bashrc";
        QTest::addRow("backslashes") << "..\\..\\win.ini" << "win.ini";
        QTest::addRow("an absolute path") << "/etc/passwd" << "passwd";
        // The newline escape also keeps the b out of the hex escape: a hex digit right after \x01
        // would be read as part of it.
        QTest::addRow("control characters") << QString::fromUtf8("a\x01\nb.txt") << "ab.txt";
        QTest::addRow("dots only") << ".." << "download";
        QTest::addRow("a dot") << "." << "download";
        QTest::addRow("empty") << "" << "download";
        QTest::addRow("a trailing separator") << "dir/" << "download";
    }
    void localNames()
    {
        QFETCH(QString, given);
        QFETCH(QString, name);
        QCOMPARE(FileShareItem::localName(given), name);
    }

    // The answer depends on the files present in the directory, so each path is created before the
    // next question. The number goes before the extension and starts at 2.
    void aSecondDownloadGetsASuffix()
    {
        QTemporaryDir dir;
        const QString first = FileShareItem::freePath(dir.path(), QStringLiteral("a.pdf"));
        QCOMPARE(first, dir.filePath(QStringLiteral("a.pdf")));
        QFile(first).open(QIODevice::WriteOnly);
        QCOMPARE(FileShareItem::freePath(dir.path(), QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("a (2).pdf")));
        QFile(dir.filePath(QStringLiteral("a (2).pdf"))).open(QIODevice::WriteOnly);
        QCOMPARE(FileShareItem::freePath(dir.path(), QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("a (3).pdf")));
    }
};

// These rules need no widgets or window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestFileShareRules)
#include "tst_FileShareRules.moc"
