/*
 * Turns a picture name into an icon in two stages: the name is looked up in a table of desktop
 * theme names, and when that or the theme itself yields nothing, the picture is painted with a few
 * pen strokes. The painting uses one fixed 24 x 24 grid that is scaled to the wanted size. Nothing
 * is kept between calls except the name table, so each drawn icon is painted anew.
 */
#include "BarIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

QString BarIcons::themeName(const QString &name)
{
    static const QHash<QString, QString> names{
        {"exit", "application-exit"},       {"camera", "camera-web"},
        {"mic", "audio-input-microphone"},  {"mic-off", "microphone-sensitivity-muted"},
        {"record", "media-record"},         {"chat", "mail-message-new"},
        {"exhibits", "folder-documents"},   {"resize", "view-fullscreen"},
        {"demo", "media-playback-start"},   {"files", "folder"},
    };
    // A name not in the table gives an empty string. "record-on" and "record-paused" are such
    // names, so these two states are drawn even on a desktop with a full theme.
    return names.value(name);
}

QIcon BarIcons::icon(const QString &name, const QColor &ink, int size)
{
    const QString theme = themeName(name);
    // A theme icon brings its own colours and sizes: `ink` and `size` count only for the drawn
    // picture.
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    return QIcon(drawn(name, ink, size));
}

QPixmap BarIcons::drawn(const QString &name, const QColor &ink, int size)
{
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, so it is cleared before the strokes go on.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on the 24-unit grid, and the pen scales with them: at size 48 the
    // 2-unit pen is 4 pixels wide.
    p.scale(size / 24.0, size / 24.0);
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == u"exit") {
        p.drawRect(QRectF(4, 4, 10, 16));
        p.drawLine(QPointF(10, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 8), QPointF(21, 12));
        p.drawLine(QPointF(17, 16), QPointF(21, 12));
    } else if (name == u"camera") {
        p.drawRoundedRect(QRectF(2, 7, 14, 10), 2, 2);
        QPainterPath lens;
        // The path stays open at x = 16, where the camera body's right edge (2 + 14) already
        // closes it.
        lens.moveTo(16, 10);
        lens.lineTo(22, 7);
        lens.lineTo(22, 17);
        lens.lineTo(16, 14);
        p.drawPath(lens);
    } else if (name == u"mic" || name == u"mic-off") {
        p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: half a turn
        // from 180 degrees is the lower half, whose lowest point (12, 17) is where the stem
        // starts.
        p.drawArc(QRectF(6, 7, 12, 10), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 17), QPointF(12, 21));
        p.drawLine(QPointF(8, 21), QPointF(16, 21));
        if (name == u"mic-off") {
            // The stroke is red whatever the ink, so the muted state stands out from the rest of
            // the bar.
            p.setPen(QPen(QColor(0xE0, 0x30, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        }
    } else if (name.startsWith(u"record")) {
        // The ring is common to every name starting with "record"; the inside tells the state: two
        // bars for paused, a red dot for on, an ink dot otherwise.
        p.drawEllipse(QPointF(12, 12), 8, 8);
        if (name == u"record-paused") {
            p.drawLine(QPointF(10, 8.5), QPointF(10, 15.5));
            p.drawLine(QPointF(14, 8.5), QPointF(14, 15.5));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(name == u"record-on" ? QColor(0xE0, 0x30, 0x30) : ink);
            p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        }
    } else if (name == u"chat") {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 12), 3, 3);
        bubble.moveTo(8, 16);
        bubble.lineTo(7, 21);
        bubble.lineTo(12, 16);
        // Merges the body and its tail into one outline, so the edge they share at y = 16 is not
        // stroked.
        p.drawPath(bubble.simplified());
    } else if (name == u"exhibits") {
        p.drawRect(QRectF(7, 3, 12, 15));
        p.drawPolyline(QPolygonF({QPointF(5, 6), QPointF(5, 21), QPointF(16, 21)}));
        p.drawLine(QPointF(10, 8), QPointF(16, 8));
        p.drawLine(QPointF(10, 12), QPointF(16, 12));
    } else if (name == u"resize") {
        p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(3, 3), QPointF(9, 3)}));
        p.drawPolyline(QPolygonF({QPointF(15, 3), QPointF(21, 3), QPointF(21, 9)}));
        p.drawPolyline(QPolygonF({QPointF(21, 15), QPointF(21, 21), QPointF(15, 21)}));
        p.drawPolyline(QPolygonF({QPointF(9, 21), QPointF(3, 21), QPointF(3, 15)}));
    } else if (name == u"demo") {
        p.drawRoundedRect(QRectF(2, 4, 20, 14), 2, 2);
        // Only the triangle is filled; the brush is taken away again after it.
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(15, 11), QPointF(10, 14)}));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(8, 21), QPointF(16, 21));
    } else if (name == u"files") {
        QPainterPath folder;
        folder.moveTo(3, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(21, 8);
        folder.lineTo(21, 19);
        folder.lineTo(3, 19);
        folder.closeSubpath();
        p.drawPath(folder);
    } else {
        p.drawEllipse(QPointF(12, 12), 3, 3); // a name without a picture: a dot
    }
    return pm;
}

} // namespace ui
