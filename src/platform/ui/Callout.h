#pragma once
// A pop-over anchored to the control that opened it, with an arrow pointing at
// it. Its placement relative to the anchor follows the two position
// properties; the callout is kept inside its window.
#include "ui/Popup.h"

class QVBoxLayout;

namespace ui {

enum class CalloutPosition { Before, Start, Middle, End, After, Auto };

class Callout : public Popup {
    Q_OBJECT
public:
    explicit Callout(QWidget *parent = nullptr);

    // The content widget; the callout takes ownership (replacing earlier content).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void setHorizontalPosition(CalloutPosition p) { m_h = p; }
    void setVerticalPosition(CalloutPosition p) { m_v = p; }
    CalloutPosition horizontalPosition() const { return m_h; }
    CalloutPosition verticalPosition() const { return m_v; }

    // Opens anchored at `anchor`.
    void open(QWidget *anchor, bool modal = false);
    QWidget *anchor() const { return owner(); }
    // Places the callout against its anchor again (after a size change).
    virtual void updatePlacement();
    // Keeps the callout below `bar` (a notice anchored at a bar's button
    // leaves the bar and its title free); null for no such limit.
    void setKeepBelow(QWidget *bar) { m_keepBelow = bar; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void creationComplete() override { updatePlacement(); }

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    CalloutPosition m_h = CalloutPosition::Auto;
    CalloutPosition m_v = CalloutPosition::Auto;
    QPoint m_arrowTip; // in own coordinates; null when no arrow
    QPointer<QWidget> m_keepBelow;
};

} // namespace ui
