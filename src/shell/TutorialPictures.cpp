/*
 * Paints one tutorial page into a new image at a fixed pixel size, from top to bottom: a coloured
 * band with the heading, the step's text, and a row of page dots. The texts come from one static
 * list, and the page number picks both the text and the filled dot.
 */
#include "TutorialPictures.h"

#include <QFont>
#include <QPainter>
#include <QStringList>

namespace {
// The list must have at least kPages entries, because page indexes it without a check of its own;
// page 8 reads entry 7.
const QStringList &steps()
{
    static const QStringList s{
        QStringLiteral("Ask the court reporter for the stream host's address and password."),
        QStringLiteral("Join the same local network as the reporter's computer."),
        QStringLiteral("Open the local realtime screen from the first screen."),
        QStringLiteral("Enter the stream host's address (port 8181 unless told otherwise)."),
        QStringLiteral("Enter the password the reporter gave you."),
        QStringLiteral("Tap Connect and wait for the first lines to arrive."),
        QStringLiteral("Tap a line to highlight it; pinch to change the text size."),
        QStringLiteral("Save the transcript before you leave to read or share it later."),
    };
    return s;
}
} // namespace

QImage TutorialPictures::page(int number)
{
    if (number < 1 || number > kPages)
        return {};
    QImage img(kSize, QImage::Format_RGB32);
    img.fill(QColor(0xf4, 0xf6, 0xf8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRect(0, 0, kSize.width(), 220);
    QFont heading;
    // Fonts are sized in pixels so that the text keeps its proportion to the image whatever the
    // screen density.
    heading.setPixelSize(120);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(Qt::white);
    p.drawText(QRect(80, 0, kSize.width() - 160, 220), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Step %1 of %2").arg(number).arg(kPages));
    QFont body;
    body.setPixelSize(96);
    p.setFont(body);
    p.setPen(QColor(0x20, 0x20, 0x20));
    // The text area ends at y 1106, which leaves it clear of the dots that start at 1146.
    p.drawText(QRect(160, 320, kSize.width() - 320, kSize.height() - 480), Qt::AlignCenter | Qt::TextWordWrap,
               steps().at(number - 1));
    // One dot per page, the current one filled.
    const int dot = 40, gap = 40, row = kPages * dot + (kPages - 1) * gap;
    for (int i = 0; i < kPages; ++i) {
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 6));
        p.setBrush(i + 1 == number ? QColor(0x1f, 0x4e, 0x79) : QColor(Qt::transparent));
        // Eight dots and seven gaps of 40 make a row of 600, so the first dot starts at 917 and
        // the last at 1477.
        p.drawEllipse((kSize.width() - row) / 2 + i * (dot + gap), kSize.height() - 120, dot, dot);
    }
    return img;
}
