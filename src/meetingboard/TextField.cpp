/*
 * Keeps a text item to a fixed box: the width drives the word wrap, while bounds, hit area and
 * clipping all come from the stored box, not from the text's own size.
 */
#include "TextField.h"

#include "DisplayNode.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace meetingboard {

TextField::TextField(DisplayNode *node) : QGraphicsTextItem(node), m_node(node)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(true);
    document()->setDocumentMargin(2);
}

void TextField::setBox(double width, double height)
{
    // Negative sizes become 0 and huge ones stop at a million. An unchanged box returns early and
    // saves a new text layout.
    const QSizeF box(std::clamp(width, 0.0, 1e6), std::clamp(height, 0.0, 1e6));
    if (box == m_box)
        return;
    prepareGeometryChange();
    m_box = box;
    setTextWidth(box.width());
}

void TextField::setBorder(bool on)
{
    m_border = on;
    update();
}

QRectF TextField::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_box);
}

QPainterPath TextField::shape() const
{
    QPainterPath p;
    p.addRect(boundingRect());
    return p;
}

void TextField::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->save();
    painter->setClipRect(boundingRect()); // a box too small for its text cuts it
    QGraphicsTextItem::paint(painter, option, widget);
    painter->restore();
    if (m_border) {
        // Zero width makes a pen one pixel wide at any zoom. The border is drawn after the
        // restore, so the clip does not cut it.
        painter->setPen(QPen(Qt::black, 0));
        painter->drawRect(boundingRect());
    }
}

void TextField::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const QTextCursor cursor = textCursor();
    m_node->_focs = cursor.selectionStart();
    m_node->_foce = cursor.selectionEnd();
    QGraphicsTextItem::hoverMoveEvent(event);
}

} // namespace meetingboard

namespace meetingboard {

void TextField::setShownText(const QString &text)
{
    // The document reports its change during setPlainText, so the flag must already be set for
    // listeners that check isSettingText().
    m_setting = true;
    setPlainText(text); // board text is plain text, never markup
    m_setting = false;
}

} // namespace meetingboard
