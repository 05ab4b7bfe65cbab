#pragma once
// The text field of a board text box: plain text, word-wrapped to the box's
// width and cut at its height; the user cannot select in it, and it takes no
// presses of its own (the shape's node does). While the pointer moves over
// it, the field's selection is stored on the node for the text editor.
#include <QGraphicsTextItem>

namespace meetingboard {

class DisplayNode;

class TextField : public QGraphicsTextItem {
public:
    explicit TextField(DisplayNode *node);
    void setBox(double width, double height);
    QSizeF box() const { return m_box; }
    void setBorder(bool on);
    // Shows `text` as the board's own (not typed): the text editor ignores
    // the change notification this causes.
    void setShownText(const QString &text);
    bool isSettingText() const { return m_setting; }
    bool border() const { return m_border; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    DisplayNode *m_node;
    QSizeF m_box;
    bool m_border = false;
    bool m_setting = false;
};

} // namespace meetingboard
