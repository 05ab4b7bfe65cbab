#pragma once
// Draws one transcript row: its stamp and text on one line (no word wrap),
// margins left 5, top and bottom 18; yellow for a marked row, light grey with
// a grey frame for a keyword location, a marked location yellow with the
// frame. A row never shows a pressed or selected state. A derived renderer
// draws its own label (paintLabel) inside the same margins and colours.
#include <QStyledItemDelegate>

class StenoLineItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kLeft = 5;
    static constexpr int kRight = 0;
    static constexpr int kTop = 18;
    static constexpr int kBottom = 18;
    static constexpr QRgb kWhite = 0xFFFFFF;
    static constexpr QRgb kMarked = 0xFFFF00;
    static constexpr QRgb kLocation = 0xDDDDDD;

    explicit StenoLineItem(QObject *parent = nullptr);

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The background a row with these flags gets.
    static QRgb background(bool marked, bool searchResult);

protected:
    // Draws the row's label in `text` (the row less its margins), with the
    // painter's clip and state restored by paint() afterwards.
    virtual void paintLabel(QPainter *p, const QRect &text, const QFont &font, const QModelIndex &index) const;

private:
    // The height and ascent of the font last drawn with, for the device's
    // resolution (looking the font up again for every row costs more than
    // drawing its background).
    struct Metrics {
        QFont font;
        int dpi = 0;
        qreal height = 0;
        qreal ascent = 0;
    };
    const Metrics &metrics(const QFont &font, const QPaintDevice *device) const;
    mutable Metrics m_metrics;
};
