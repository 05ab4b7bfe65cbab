#pragma once
// The pop-over that covers the application's active screen: whatever control
// it is anchored at (a small button of the action bar, a control deep in a
// pane with a screen stack of its own), it takes the size and place of the
// screen on top of the application's screen stack, measured anew at every
// placement, so a turned device gives the turned screen. Without an
// application object it covers what the toolkit's full-screen callout does.
#include "ui/HugeCallout.h"

#include <QPointer>

namespace mobile::uicomponents {

class HugeCallout : public ui::HugeCallout {
    Q_OBJECT
public:
    explicit HugeCallout(QWidget *parent = nullptr);

    void updatePlacement() override;

private:
    QPointer<QWidget> m_screen;
};

} // namespace mobile::uicomponents
