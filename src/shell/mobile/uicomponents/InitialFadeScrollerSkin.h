#pragma once
// Gives a scrolling area one fading bar of each kind, the vertical bar made
// first. The area (hostComponent) owns the bars.
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;

namespace mobile::uicomponents {

class InitialFadeHScrollBar;
class InitialFadeVScrollBar;

class InitialFadeScrollerSkin : public QObject {
    Q_OBJECT
public:
    explicit InitialFadeScrollerSkin(QAbstractScrollArea *host);

    QPointer<QAbstractScrollArea> hostComponent;
    InitialFadeVScrollBar *verticalScrollBar;
    InitialFadeHScrollBar *horizontalScrollBar;
};

} // namespace mobile::uicomponents
