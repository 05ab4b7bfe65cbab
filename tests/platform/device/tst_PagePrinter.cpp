/*
 * Prints in-memory pictures to PDF files in a temporary folder and reads the bytes back to see
 * that one page with one picture came out. A null picture must fail and leave no file behind,
 * while a snapshot taken from a widget goes down the same printing path and succeeds.
 */
#include "device/PagePrinter.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using dev::PagePrinter;

class tst_PagePrinter : public QObject {
    Q_OBJECT
private slots:
    void printsOnePagePdf_data();
    void printsOnePagePdf();
    void nothingToPrint();
};

void tst_PagePrinter::printsOnePagePdf_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addRow("a wide picture") << QSize(3000, 400);
    QTest::addRow("a tall picture larger than the page") << QSize(400, 9000);
}

void tst_PagePrinter::printsOnePagePdf()
{
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::darkCyan);
    const QString path = dir.filePath("report.pdf");
    const auto s = PagePrinter::printToPdf(path, page);
    QVERIFY2(s.ok(), qPrintable(s.error()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    // One page object, carrying one picture.
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page[^s]"));
    // The last character class keeps the page tree's /Type /Pages from being counted. A 400 x 9000
    // picture must therefore be fitted to the page, not spread over several.
    QCOMPARE(QString::fromLatin1(pdf).count(pageObject), 1);
    QVERIFY(pdf.contains("/Subtype /Image"));
}

void tst_PagePrinter::nothingToPrint()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("none.pdf");
    QVERIFY(!PagePrinter::printToPdf(path, QImage()).ok());
    QVERIFY(!QFile::exists(path));

    QLabel label("Exhibit 4");
    label.resize(200, 50);
    // The label is never shown, so the snapshot takes its size from the resize alone.
    const QImage shot = PagePrinter::snapshot(&label);
    QCOMPARE(shot.size(), QSize(200, 50));
    QVERIFY(PagePrinter::printToPdf(path, shot).ok());
}

QTEST_MAIN(tst_PagePrinter)
#include "tst_PagePrinter.moc"
