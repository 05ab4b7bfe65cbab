/*
 * Measures and paints a chat row through the same wrapped layout. sizeHint and paintLabel both
 * call layOut, which takes its string from label and the bold span from nameRange. No layout is
 * kept between calls, so each measure and each paint builds its own.
 */
#include "ChatLineItem.h"

#include "StenoLineModel.h"
#include "transcript/DepoScreenRules.h"

#include <QPainter>
#include <QTextLayout>
#include <cmath>

ChatLineItem::ChatLineItem(QObject *parent) : StenoLineItem(parent) {}

std::pair<int, int> ChatLineItem::nameRange(const QString &label, const QString &text)
{
    // The label is the stamp, two blanks and the text.
    const int name = brevaxis::views::DepoScreenRules::chatNameLength(text);
    // The text is found from the label's end, whatever the stamp's length: an 8-character stamp,
    // two blanks and a 7-character text start the name at 17 - 7 = 10. A label that does not end
    // with the text gets no bold.
    if (name == 0 || !label.endsWith(text)) {
        return {0, 0};
    }
    return {int(label.size() - text.size()), name};
}

QString ChatLineItem::label(const QModelIndex &index) const
{
    if (!m_ownTimes) {
        return index.data(Qt::DisplayRole).toString();
    }
    return index.data(StenoLineModel::TimeStampRole).toString() + QStringLiteral("  ")
        + index.data(StenoLineModel::TextRole).toString();
}

qreal ChatLineItem::layOut(QTextLayout &layout, const QFont &font, int width, const QModelIndex &index) const
{
    const QString label = this->label(index);
    layout.setText(label);
    layout.setFont(font);
    QTextOption wrap(Qt::AlignLeft);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    const auto [start, length] = nameRange(label, index.data(StenoLineModel::TextRole).toString());
    if (length > 0) {
        QTextLayout::FormatRange bold;
        bold.start = start;
        bold.length = length;
        bold.format.setFontWeight(QFont::Bold);
        // Must come before the lines are made, as bold glyphs can be wider and shift the wraps.
        layout.setFormats({bold});
    }
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return qMax(height, qreal(QFontMetrics(font).height()));
}

QSize ChatLineItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid()) {
        return StenoLineItem::sizeHint(option, index);
    }
    // paintLabel needs a text rect of this same width, or its lines break elsewhere than measured
    // here.
    const int width = option.rect.width() - kLeft - kRight;
    QTextLayout layout;
    const qreal h = layOut(layout, option.font, width, index);
    // Rounded up so that a fractional height such as 30.4 gets 31 pixels.
    return QSize(option.rect.width(), int(std::ceil(h)) + kTop + kBottom);
}

void ChatLineItem::paintLabel(QPainter *p, const QRect &text, const QFont &font, const QModelIndex &index) const
{
    QTextLayout layout;
    const qreal h = layOut(layout, font, text.width(), index);
    // Centred in the row, as a one-line transcript row is.
    const qreal y = text.top() + qMax<qreal>(0, (text.height() - h) / 2);
    layout.draw(p, QPointF(text.left(), std::round(y)));
}
