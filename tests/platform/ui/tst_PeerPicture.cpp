// The rule for pictures from peers: the format told by the first bytes, the
// declared size checked before decoding, and the picture decoded no larger
// than it is shown.
#include "ui/PeerPicture.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

namespace {
// Makes the test pictures at run time in the wanted format. A one-bit image is filled with a
// colour index, the others with a colour value.
QByteArray encoded(QSize size, const char *format, QImage::Format pixels = QImage::Format_RGB32)
{
    QImage image(size, pixels);
    image.fill(pixels == QImage::Format_Mono ? 1 : 0xff3366);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}
} // namespace

class tst_PeerPicture : public QObject {
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shownAt");
        QTest::addColumn<QSize>("size");  // invalid: refused
        QTest::addColumn<QString>("error"); // a piece of the refusal
        QTest::addRow("a small PNG as it is") << encoded({300, 200}, "PNG") << QSize(1280, 800) << QSize(300, 200) << "";
        // The tighter of 1280/3000 and 800/2000 is 0.4, which turns 3000x2000 into 1200x800.
        QTest::addRow("a large JPEG fitted to where it shows")
            << encoded({3000, 2000}, "JPEG") << QSize(1280, 800) << QSize(1200, 800) << "";
        // Here the height decides: 800/1600 is 0.5, so 400 wide becomes 200.
        QTest::addRow("a tall PNG fitted, its aspect kept")
            << encoded({400, 1600}, "PNG") << QSize(1280, 800) << QSize(200, 800) << "";
        // No side passes 16384, so it is the 25 million pixels that are refused. One bit a pixel
        // keeps the test's own image small.
        QTest::addRow("5000x5000 refused before decoding")
            << encoded({5000, 5000}, "PNG", QImage::Format_Mono) << QSize(1280, 800) << QSize() << "5000x5000 refused";
        // The opposite case: just 200,000 pixels, refused for the length of one side.
        QTest::addRow("a side past 16384 refused")
            << encoded({20000, 10}, "PNG", QImage::Format_Mono) << QSize(1280, 800) << QSize() << "20000x10 refused";
        QTest::addRow("a BMP is not read") << encoded({10, 10}, "BMP") << QSize() << QSize() << "neither PNG nor JPEG";
        // Twelve bytes hold the 8-byte PNG signature and the length of the first chunk, so the
        // format is recognised but the size is not there yet.
        QTest::addRow("a PNG cut after its signature")
            << encoded({300, 200}, "PNG").left(12) << QSize() << QSize() << "no size";
        QByteArray broken = encoded({300, 200}, "PNG");
        // Overwrites the start of the compressed data behind the chunk's name. The header stays
        // whole, so the size check passes and the failure comes from decoding.
        broken.replace(broken.indexOf("IDAT") + 4, 16, QByteArray(16, '\x55'));
        QTest::addRow("a PNG whose data is broken") << broken << QSize() << QSize() << "does not decode";
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shownAt);
        QFETCH(QSize, size);
        QFETCH(QString, error);
        // Guards the test itself: an image that could not be encoded would otherwise look like a
        // refusal.
        QVERIFY(!bytes.isEmpty());
        QString why;
        const QImage image = ui::PeerPicture::read(bytes, shownAt, &why);
        // A null QImage has the size 0x0 while QSize() is invalid, so a refusal is mapped to the
        // value the table uses.
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
        // A picture that is accepted must also leave the reason empty.
        QVERIFY2(error.isEmpty() ? why.isEmpty() : why.contains(error), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(tst_PeerPicture)
#include "tst_PeerPicture.moc"
