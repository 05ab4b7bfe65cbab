/*
 * Turns a number or a decimal or hexadecimal text into an opaque colour, refusing whatever lies
 * outside 0 to 0xFFFFFF.
 */
#include "StyleValue.h"

namespace ui {

std::optional<QColor> colorFromValue(const amf::Value &v)
{
    qint64 rgb = -1;
    if (v.isNumber()) {
        const double d = v.toDouble();
        if (d >= 0 && d <= 0xFFFFFF)
            rgb = qint64(d);
    } else if (v.isString()) {
        QString s = v.toString().trimmed();
        int base = 10;
        if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            s = s.mid(2);
            base = 16;
        } else if (s.startsWith(u'#')) {
            s = s.mid(1);
            base = 16;
        }
        bool ok = false;
        const qint64 n = s.toLongLong(&ok, base);
        if (ok && !s.isEmpty() && n >= 0 && n <= 0xFFFFFF)
            rgb = n;
    }
    if (rgb < 0)
        return std::nullopt;
    // QColor ignores the alpha bits of a QRgb, so "#FF8800" (16746496) comes out opaque although
    // its top byte is zero.
    return QColor(QRgb(rgb));
}

} // namespace ui
