#include "InitialFadeScrollerSkin.h"

#include "InitialFadeScrollBar.h"

#include <QAbstractScrollArea>

namespace mobile::uicomponents {

InitialFadeScrollerSkin::InitialFadeScrollerSkin(QAbstractScrollArea *host) : QObject(host), hostComponent(host)
{
    verticalScrollBar = new InitialFadeVScrollBar;
    host->setVerticalScrollBar(verticalScrollBar);
    horizontalScrollBar = new InitialFadeHScrollBar;
    host->setHorizontalScrollBar(horizontalScrollBar);
}

} // namespace mobile::uicomponents
