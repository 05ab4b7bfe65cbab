/*
 * Supplies the line widths, their icons and the held width to the swatch strip it derives from. A
 * width set from code is stored as given, so the icon drawing has to cope with values outside the
 * list.
 */
#include "HorizontalThicknessList.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace markup {

namespace {
QList<qint64> entries()
{
    QList<qint64> out;
    for (const int32_t t : HorizontalThicknessList::thicknesses())
        out << t;
    return out;
}
} // namespace

const QList<int32_t> &HorizontalThicknessList::thicknesses()
{
    static const QList<int32_t> list{1, 3, 5, 8, 10};
    return list;
}

HorizontalThicknessList::HorizontalThicknessList(QWidget *parent)
    : SwatchStrip(entries(), QStringLiteral("lineThickness_grp"), QStringLiteral("availableThickness_grp"), parent)
{
    // Waits for this constructor, because virtual calls from the base constructor would not reach
    // the overrides here.
    refresh();
}

void HorizontalThicknessList::setSelectedThickness(int32_t px)
{
    i_Thickness = px;
    refresh();
}

void HorizontalThicknessList::pick(qint64 value)
{
    i_Thickness = int32_t(value);
    emit thicknessChanged(i_Thickness);
}

QIcon HorizontalThicknessList::iconFor(qint64 value) const
{
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    // The cap keeps the stroke inside the icon's height: a width of 50 is drawn as 36, from y 2 to
    // y 38.
    g.setPen(QPen(Qt::black, double(std::clamp<qint64>(value, 0, 36)), Qt::SolidLine, Qt::RoundCap));
    // Qt draws a pen of width 0 as a one-pixel line, so zero and negative values skip the drawing
    // and leave the icon empty.
    if (value > 0)
        g.drawLine(QPointF(6, 20), QPointF(34, 20));
    return QIcon(p);
}

} // namespace markup
