/*
 * Supplies the colours, their icons and the held colour to the swatch strip it derives from.
 * Values travel as qint64 through the strip's interface and are narrowed back to 32 bits when
 * picked.
 */
#include "HorizontalColorList.h"

#include <QPainter>
#include <QPixmap>

namespace markup {

namespace {
QList<qint64> entries()
{
    QList<qint64> out;
    for (const uint32_t c : HorizontalColorList::colors())
        out << c;
    return out;
}
} // namespace

const QList<uint32_t> &HorizontalColorList::colors()
{
    static const QList<uint32_t> list{0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFFFFFF, 0xAEDFEE};
    return list;
}

HorizontalColorList::HorizontalColorList(QWidget *parent)
    : SwatchStrip(entries(), QStringLiteral("lineColor_grp"), QStringLiteral("availableColors_grp"), parent)
{
    // Done here because this class's overrides cannot be reached while the base constructor is
    // still running.
    refresh();
}

void HorizontalColorList::setSelectedColor(uint32_t rgb)
{
    i_Color = rgb;
    refresh();
}

void HorizontalColorList::pick(qint64 value)
{
    // Set before the signal, since listeners may read the colour back through the bar's settings.
    i_Color = uint32_t(value);
    emit colorChanged(i_Color);
}

QIcon HorizontalColorList::iconFor(qint64 value) const
{
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::gray, 2));
    // Only the low 24 bits are drawn, and fromRgb ignores alpha, so 0xFF0000 gives an opaque red.
    g.setBrush(QColor::fromRgb(QRgb(value & 0xFFFFFF)));
    g.drawRoundedRect(QRectF(3, 3, 34, 34), 6, 6);
    return QIcon(p);
}

} // namespace markup
