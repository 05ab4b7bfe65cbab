#pragma once
// Gives a scrolling area one fading bar of each kind, the vertical bar made
// first. The area (hostComponent) owns the bars.
//
// While the area's focus highlight is captured as a picture
// (beginHighlightCapture() to endHighlightCapture()), the skin fills the
// area's whole rectangle with opaque black, so the picture is the area's
// shape and not its content.
#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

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

    void beginHighlightCapture();
    void endHighlightCapture();
    bool capturingHighlight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_fill; // the black fill, present only during a capture
};

} // namespace mobile::uicomponents
