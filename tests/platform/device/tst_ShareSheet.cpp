/*
 * Drives the share sheet by clicking its buttons, with an opener function put in so that no real
 * application is started. share() shows the sheet; its openIn button hands the file's URL and the
 * MIME pattern to the opener, whose result comes back through the opened signal. Success or cancel
 * closes the sheet, while a refusal keeps it up with a message. A missing file, a folder or a
 * relative path gives an error and no sheet at all.
 */
#include "device/ShareSheet.h"

#include <QFile>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using dev::ShareSheet;

class tst_ShareSheet : public QObject {
    Q_OBJECT
private slots:
    void choices_data();
    void choices();
    void noApplicationIsSaidWithThePlace();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
};

void tst_ShareSheet::choices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opens");
    QTest::addRow("open in another application") << "openIn" << true;
    QTest::addRow("cancel") << "cancel" << false;
}

void tst_ShareSheet::choices()
{
    QFETCH(QString, button);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    const QString path = dir.filePath("Transcript_2026_03_10.rtf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 }");
    f.close();

    ShareSheet sheet;
    QList<std::pair<QUrl, QString>> openedWith;
    // Answering true stands for an application having taken the file; the recorded pair shows what
    // it would have been given.
    sheet.setOpener([&](const QUrl &url, const QString &mime) {
        openedWith.append({url, mime});
        return true;
    });
    QSignalSpy opened(&sheet, &ShareSheet::opened);
    // The display name differs from the file's name and holds markup, so the title check below
    // fails if the tags are interpreted or the path's name is used instead.
    QVERIFY(sheet.share(path, "<b>Doe</b>.rtf", "text/*").ok());
    QWidget *shown = sheet.sheet();
    QVERIFY(shown && shown->isVisible());
    auto *title = shown->findChild<QLabel *>("title");
    QCOMPARE(title->text(), "<b>Doe</b>.rtf");
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QTest::mouseClick(shown->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(openedWith.size(), opens ? 1 : 0);
    if (opens) {
        QCOMPARE(openedWith[0].first, QUrl::fromLocalFile(path));
        QCOMPARE(openedWith[0].second, "text/*");
        QCOMPARE(opened.size(), 1);
        // The signal's second argument carries the opener's result.
        QCOMPARE(opened[0][1].toBool(), true);
    }
    // Polled, because the sheet may go away only once the event loop has run.
    QTRY_VERIFY(!sheet.sheet());
}

// No application takes the file: the sheet stays, says so and where the file
// is, and names the file's kind, not the pattern it was given.
void tst_ShareSheet::noApplicationIsSaidWithThePlace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Transcript.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Q. Yes.\n");
    f.close();
    ShareSheet sheet;
    sheet.setOpener([](const QUrl &, const QString &) { return false; });
    QSignalSpy opened(&sheet, &ShareSheet::opened);
    QVERIFY(sheet.share(path, "Transcript.txt", "text/*").ok());
    QWidget *shown = sheet.sheet();
    QCOMPARE(shown->findChild<QLabel *>("type")->text(), QMimeDatabase().mimeTypeForFile(path).comment());
    QVERIFY(!shown->findChild<QLabel *>("type")->text().contains(u'*'));
    QTest::mouseClick(shown->findChild<QPushButton *>("openIn"), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][1].toBool(), false);
    QVERIFY(sheet.sheet() && sheet.sheet()->isVisible());
    auto *said = shown->findChild<QLabel *>("notOpened");
    QVERIFY(said->isVisible());
    QCOMPARE(said->text(), QStringLiteral("No application to open this file is installed. The file is saved at ") + path);
    QTest::mouseClick(shown->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    QTRY_VERIFY(!sheet.sheet());
}

void tst_ShareSheet::refusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("a missing file") << "/nonexistent/file.pdf";
    QTest::addRow("a folder") << "/tmp";
    QTest::addRow("a relative path") << "file.pdf";
}

void tst_ShareSheet::refusesWhatIsNotAFile()
{
    QFETCH(QString, path);
    ShareSheet sheet;
    bool called = false;
    // Assigns and returns true in one expression, so the flag shows whether the opener was
    // reached.
    sheet.setOpener([&](const QUrl &, const QString &) { return called = true; });
    const auto s = sheet.share(path, "x", "application/pdf");
    QVERIFY(!s.ok());
    // The message has to name the path that was refused.
    QVERIFY(s.error().contains(path));
    QVERIFY(!sheet.sheet());
    QVERIFY(!called);
}

QTEST_MAIN(tst_ShareSheet)
#include "tst_ShareSheet.moc"
