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

namespace {
// Text without line breaks, tabs or other controls: one line as it stands.
bool plainLine(const QString &s)
{
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x7F)) {
            return false;
        }
    }
    return true;
}
} // namespace

void StenoLineItem::paintLabel(QPainter *p, const QRect &text, const QFont &, const QModelIndex &index) const
{
    const QString s = index.data(Qt::DisplayRole).toString();
    if (!plainLine(s)) {
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
        return;
    }
    // A plain line at its baseline, centred as a one-line text in the rect
    // is, a line longer than the rect cut at its ends: the same pixels,
    // without laying the text out for line breaks first.
    const Metrics &m = metrics(p->font(), p->device());
    const qreal top = text.top() + (text.height() - m.height) / 2;
    p->setClipRect(QRect(text.left(), text.top() - kTop, text.width(), text.height() + kTop + kBottom), Qt::IntersectClip);
    p->drawText(QPointF(text.left(), top + m.ascent), s);
}

const StenoLineItem::Metrics &StenoLineItem::metrics(const QFont &font, const QPaintDevice *device) const
{
    const int dpi = device ? device->logicalDpiY() : 0;
    if (m_metrics.dpi != dpi || m_metrics.font != font || m_metrics.height <= 0) {
        const QFontMetricsF fm(font, device);
        m_metrics = Metrics{font, dpi, fm.height(), fm.ascent()};
    }
    return m_metrics;
}

QSize StenoLineItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Rows are one line high and as wide as the list (the list has uniform
    // row heights, so this is asked once per font).
    return QSize(kLeft + kRight, QFontMetrics(option.font).height() + kTop + kBottom);
}
