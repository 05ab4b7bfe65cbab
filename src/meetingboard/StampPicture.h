#pragma once
// One stamp picture on a stamp's node, scaled to the stamp's size and
// painted in one colour (keeping each part's opacity), or in its own colours
// when no colour is given.
#include <QColor>
#include <QGraphicsItem>

namespace meetingboard {

class Graphics;

class StampPicture : public QGraphicsItem {
public:
    StampPicture(const Graphics *picture, QGraphicsItem *parent = nullptr);
    // The picture is stretched to exactly width by height (negative sizes mirror it).
    void setBox(double width, double height);
    void setTint(const QColor &tint);
    QColor tint() const { return m_tint; }
    const Graphics *picture() const { return m_picture; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    const Graphics *m_picture;
    double m_w = 0, m_h = 0;
    QColor m_tint;
};

} // namespace meetingboard
