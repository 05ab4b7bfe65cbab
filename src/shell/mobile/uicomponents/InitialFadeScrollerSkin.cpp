/*
 * The skin works on the area from outside: its constructor hands over the two bars and then
 * registers itself as the area's event filter. A capture is on exactly while m_fill exists, so
 * begin, end, resize handling and the query all turn on that one pointer.
 */
#include "InitialFadeScrollerSkin.h"

#include "InitialFadeScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace mobile::uicomponents {

InitialFadeScrollerSkin::InitialFadeScrollerSkin(QAbstractScrollArea *host) : QObject(host), hostComponent(host)
{
    verticalScrollBar = new InitialFadeVScrollBar;
    host->setVerticalScrollBar(verticalScrollBar);
    horizontalScrollBar = new InitialFadeHScrollBar;
    host->setHorizontalScrollBar(horizontalScrollBar);
    host->installEventFilter(this);
}

void InitialFadeScrollerSkin::beginHighlightCapture()
{
    // A second begin keeps the fill already there, so one end is enough.
    if (m_fill || !hostComponent)
        return;
    m_fill = new QWidget(hostComponent);
    m_fill->setObjectName(QStringLiteral("highlightFill"));
    m_fill->setAutoFillBackground(true);
    QPalette p = m_fill->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0));
    m_fill->setPalette(p);
    m_fill->setGeometry(hostComponent->rect());
    m_fill->raise();
    m_fill->show();
}

void InitialFadeScrollerSkin::endHighlightCapture()
{
    // QPointer turns null when its widget is deleted, which ends the capture; without a fill,
    // deleting null does nothing.
    delete m_fill.data();
}

bool InitialFadeScrollerSkin::capturingHighlight() const
{
    return !m_fill.isNull();
}

bool InitialFadeScrollerSkin::eventFilter(QObject *watched, QEvent *event)
{
    if (m_fill && watched == hostComponent && event->type() == QEvent::Resize)
        m_fill->setGeometry(hostComponent->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace mobile::uicomponents
