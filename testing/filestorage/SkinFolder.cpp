/*
 * Builds the contents of a skin folder in memory and registers them with a file server. add() is
 * the entry point: it combines the style sheet, generated PNG pictures and movie bytes under the
 * given folder prefix. The functions keep no state apart from the constant name list.
 */
#include "SkinFolder.h"

#include <QBuffer>
#include <QImage>

namespace testpeer {

// add() uses the position in this list to choose colour and size, so reordering it changes the
// pictures.
const QStringList &SkinFolder::pieceNames()
{
    static const QStringList names{"appBackground", "appBottomRight", "appTopRight", "appBottomLeft", "appTopLeft", "appCenter"};
    return names;
}

QByteArray SkinFolder::movieBytes()
{
    // An uncompressed movie header ("FWS", version 10, file length) and a little body.
    QByteArray b("FWS\x0a", 4);
    b.append(QByteArray::fromHex("20000000"));
    b.append(QByteArray(28, '\x01'));
    return b;
}

QByteArray SkinFolder::png(const QColor &colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray SkinFolder::styleSheet(const SkinColours &c)
{
    return QStringLiteral("/* account skin */\n.menuBar { color: %1; }\n.menuBarLabel { color: %2; }\n.label { color: %3; }\n")
        .arg(c.menuBar, c.menuBarLabel, c.label)
        .toUtf8();
}

void SkinFolder::add(FileStorageServer &server, const QString &folder, const SkinColours &colours)
{
    // Names are appended directly, so the folder must end with a slash.
    server.addFile(folder + QStringLiteral("customSkin.css"), styleSheet(colours), "text/css");
    // Five colours serve six names: appCenter, at index 5, takes the movie branch and never
    // reaches fills.at(i). A further picture piece needs its own colour here.
    const QList<QColor> fills{QColor(0x30, 0x30, 0x80), Qt::darkGreen, Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow};
    for (int i = 0; i < pieceNames().size(); ++i) {
        const QString name = pieceNames().at(i);
        if (name == u"appCenter") {
            server.addFile(folder + name + QStringLiteral(".swf"), movieBytes(), "application/x-shockwave-flash");
            // Both the name and the content type say PNG here, so just the bytes reveal the movie.
            server.addFile(folder + name + QStringLiteral(".png"), movieBytes(), "image/png");
        } else {
            server.addFile(folder + name + QStringLiteral(".png"), png(fills.at(i), i == 0 ? 320 : 64, i == 0 ? 240 : 64),
                           "image/png");
        }
    }
}

} // namespace testpeer
