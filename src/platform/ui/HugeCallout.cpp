/*
 * Replaces the anchored placement of a callout with one that lays it exactly over a target widget,
 * without arrow or margins. The target is either set or found from the anchor, and an event filter
 * on it repeats the placement when it moves or resizes.
 */
#include "HugeCallout.h"

#include "View.h"
#include "ViewNavigator.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

namespace ui {

HugeCallout::HugeCallout(QWidget *parent) : Callout(parent)
{
    // Undoes the base class's see-through frame and arrow margins: this one is opaque to its
    // edges.
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(true);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void HugeCallout::setCoverTarget(QWidget *target)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    if (isOpen())
        updatePlacement();
}

QWidget *HugeCallout::coverTarget() const
{
    if (m_target)
        return m_target;
    // Walks up from the anchor; the nearest navigator, or view that has one, decides.
    for (QWidget *w = anchor(); w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<ViewNavigator *>(w))
            return nav->contentArea();
        if (auto *view = qobject_cast<View *>(w); view && view->navigator())
            return view->navigator()->contentArea();
    }
    return anchor() ? anchor()->window() : nullptr;
}

void HugeCallout::updatePlacement()
{
    QWidget *target = coverTarget();
    QWidget *layer = parentWidget();
    if (!target || !layer)
        return;
    // The found target is kept and watched, so later placements use it without searching again,
    // until it is destroyed or another is set.
    if (!m_target) {
        m_target = target;
        target->installEventFilter(this);
    }
    setGeometry(QRect(target->mapTo(layer, QPoint(0, 0)), target->size()));
}

bool HugeCallout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && isOpen() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updatePlacement();
    // The event is only observed; the target still receives it.
    return Callout::eventFilter(watched, event);
}

void HugeCallout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

} // namespace ui
