/*
 * Lets the user pick zero, one or two arrow heads from buttons that collapse to the chosen one. A
 * button's index in the list is also its number of heads, and it links the icon, the tap handler
 * and the announced value. The open or collapsed state decides what a tap means.
 */
#include "HorizontalArrowList.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

namespace markup {

namespace {
QIcon arrowIcon(int heads)
{
    QPixmap p(40, 40);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(6, 20), QPointF(34, 20));
    // The heads add up: 0 gives the plain line, 1 adds the right head, 2 adds the left one as
    // well.
    if (heads >= 1)
        g.drawPolyline(QPolygonF({QPointF(26, 13), QPointF(34, 20), QPointF(26, 27)}));
    if (heads >= 2)
        g.drawPolyline(QPolygonF({QPointF(14, 13), QPointF(6, 20), QPointF(14, 27)}));
    return QIcon(p);
}
} // namespace

HorizontalArrowList::HorizontalArrowList(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(80);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const char *names[] = {"arrowNone_tb", "arrowOne_tb", "arrowTwo_tb"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setCheckable(true);
        b->setIcon(arrowIcon(i));
        b->setIconSize(QSize(40, 40));
        b->setFixedSize(56, 56);
        layout->addWidget(b);
        m_buttons << b;
        connect(b, &QToolButton::clicked, this, [this, i] { tapped(i); });
        // Starts collapsed on index 0, matching the initial count and the button checked below.
        b->setHidden(i != 0);
    }
    m_buttons[0]->setChecked(true);
}

void HorizontalArrowList::tapped(int count)
{
    // Example: from the start, a tap on button 0 opens the row and emits nothing; a tap on button
    // 2 then hides 0 and 1, stores 2 and emits 2.
    if (!b_ShowAll) {
        // The first tap only opens the choice; the button keeps its state.
        m_buttons[count]->setChecked(true);
        for (QToolButton *b : std::as_const(m_buttons))
            b->show();
        b_ShowAll = true;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_buttons[i]->setHidden(i != count);
        m_buttons[i]->setChecked(i == count);
    }
    // Stored before the signal, so a listener that reads the count back gets the new one.
    i_Arrows = count;
    b_ShowAll = false;
    emit arrowsChanged(i_Arrows);
}

} // namespace markup
