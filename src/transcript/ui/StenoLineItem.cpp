#include "StenoLineItem.h"

#include "StenoLineModel.h"

#include <QPainter>

StenoLineItem::StenoLineItem(QObject *parent) : QStyledItemDelegate(parent) {}

QRgb StenoLineItem::background(bool marked, bool searchResult)
{
    if (marked) {
        return kMarked;
    }
    return searchResult ? kLocation : kWhite;
}

void StenoLineItem::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool marked = index.data(StenoLineModel::MarkedRole).toBool();
    const bool result = index.data(StenoLineModel::SearchResultRole).toBool();
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, QColor::fromRgb(background(marked, result)));
    if (result) {
        // A 6-pixel frame from (3, 0), as wide as the row less 6.
        QPen pen(QColor::fromRgb(kLocation));
        pen.setWidth(6);
        p->setPen(pen);
        p->drawRect(r.adjusted(3, 0, -3, 0));
    }
    p->setFont(option.font);
    p->setPen(Qt::black);
    paintLabel(p, r.adjusted(kLeft, kTop, -kRight, -kBottom), option.font, index);
    p->restore();
}

void StenoLineItem::paintLabel(QPainter *p, const QRect &text, const QFont &, const QModelIndex &index) const
{
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(Qt::DisplayRole).toString());
}

QSize StenoLineItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Rows are one line high and as wide as the list (the list has uniform
    // row heights, so this is asked once per font).
    return QSize(kLeft + kRight, QFontMetrics(option.font).height() + kTop + kBottom);
}
