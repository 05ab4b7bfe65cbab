/*
 * Wraps a panel in a window above its button, and hands the panel back before the window is
 * deleted.
 */
#include "PopOver.h"

#include <QAbstractButton>
#include <QVBoxLayout>

namespace markup {

PopOver::PopOver(QWidget *panel, QAbstractButton *anchor)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_panel(panel)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
    panel->show();
    // The size must be settled before the position is computed from it: 200 wide over a button
    // centred at x 500 starts at 400.
    adjustSize();
    const QPoint top = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    move(top.x() - width() / 2, top.y() - height());
    show();
}

void PopOver::dismiss(QWidget *owner)
{
    // The pointer is null if the panel was deleted meanwhile.
    if (m_panel) {
        m_panel->hide();
        // Must precede the deletion, which would destroy a panel that is still a child.
        m_panel->setParent(owner);
    }
    hide();
    deleteLater();
}

} // namespace markup
