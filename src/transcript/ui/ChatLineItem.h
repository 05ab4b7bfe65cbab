#pragma once
// Draws one chat row: a transcript row (same margins, colours and keyword
// frame) whose label wraps at word boundaries over as many lines as the text
// needs, so the row grows with its text. The sender's name, the text before
// the first ": ", is drawn bold; everything is drawn as plain characters,
// nothing in a line is read as markup. The stamp is the transcript's stamp
// mode's, or, with own times, the row's own time stamp in every mode.
#include "StenoLineItem.h"

class QTextLayout;

class ChatLineItem : public StenoLineItem {
    Q_OBJECT
public:
    explicit ChatLineItem(QObject *parent = nullptr);

    bool ownTimes() const { return m_ownTimes; }
    void setOwnTimes(bool on) { m_ownTimes = on; }
    // What the row shows: its stamp, two blanks and its text.
    QString label(const QModelIndex &index) const;

    // option.rect's width is the row's width; an invalid index gives the
    // height of a one-line row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the bold name stands in the row's label: start and length (0
    // when the text names no sender).
    static std::pair<int, int> nameRange(const QString &label, const QString &text);

protected:
    void paintLabel(QPainter *p, const QRect &text, const QFont &font, const QModelIndex &index) const override;

private:
    // Lays the row's label out at `width`; gives its height.
    qreal layOut(QTextLayout &layout, const QFont &font, int width, const QModelIndex &index) const;

    bool m_ownTimes = false;
};
