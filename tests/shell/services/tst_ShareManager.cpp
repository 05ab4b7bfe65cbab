/*
 * Drives the share path from the manager to the click that opens the file. Each row shares one
 * path with a title and a MIME type: a readable file must bring up a sheet whose button passes the
 * same path and type to the opener, while a missing file must leave no sheet and log a warning.
 */
#include "device/ShareSheet.h"
#include "shell/services/ShareManager.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace shell;

// QTest runs the private slots; the one ending in _data fills the table for its namesake.
class tst_ShareManager : public QObject {
    Q_OBJECT
private slots:
    void sharesThroughTheSheet_data();
    void sharesThroughTheSheet();
};

void tst_ShareManager::sharesThroughTheSheet_data()
{
    QTest::addColumn<QString>("file");     // created in the folder; "" = none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("sheetShown");
    QTest::addRow("an exported transcript") << "t.rtf" << "Doe deposition.rtf" << "text/*" << true;
    QTest::addRow("a saved PDF exhibit") << "x.pdf" << "Exhibit 4.pdf" << "application/pdf" << true;
    QTest::addRow("a file that is gone shows nothing") << "" << "Exhibit 5.jpg" << "image/jpeg" << false;
}

void tst_ShareManager::sharesThroughTheSheet()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, type);
    QFETCH(bool, sheetShown);
    QTemporaryDir dir;
    const QString path = dir.filePath(file.isEmpty() ? "missing.jpg" : file);
    if (!file.isEmpty()) {
        // The QFile closes at the end of this block, so the content is on disk before the file is
        // shared.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("content");
    }
    dev::ShareSheet sheet;
    QStringList opened;
    sheet.setOpener([&](const QUrl &url, const QString &mime) {
        opened << url.toLocalFile() + " as " + mime;
        return true;
    });
    ShareManager manager(nullptr, &sheet);
    QVERIFY(manager.isSupported());
    // Must come before the call that warns; the test also fails if the warning never appears.
    if (!sheetShown)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a readable file"));
    manager.shareFile(path, title, type, QRect(10, 10, 40, 40));
    QCOMPARE(sheet.sheet() != nullptr, sheetShown);
    if (!sheetShown)
        return;
    QCOMPARE(sheet.sheet()->findChild<QLabel *>("title")->text(), title);
    QTest::mouseClick(sheet.sheet()->findChild<QPushButton *>("openIn"), Qt::LeftButton);
    QCOMPARE(opened, QStringList{path + " as " + type});
}

QTEST_MAIN(tst_ShareManager)
#include "tst_ShareManager.moc"
