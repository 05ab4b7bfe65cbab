#pragma once
// A pop-over that covers the whole active screen (the screen stack's screen
// area under the action bar). It follows the screen's size while open.
#include "ui/Callout.h"

namespace ui {

class HugeCallout : public Callout {
    Q_OBJECT
public:
    explicit HugeCallout(QWidget *parent = nullptr);

    // The area to cover; by default the content area of the navigator that
    // shows the anchor's screen, else the anchor's window.
    void setCoverTarget(QWidget *target);
    void updatePlacement() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QWidget *coverTarget() const;
    QPointer<QWidget> m_target;
};

} // namespace ui
