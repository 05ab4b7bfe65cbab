#pragma once
// A pop-over of a settings bar: a frameless, non-modal window placed above
// its button and centred on it, holding one of the bar's panels. Closing
// hands the panel back to the bar (hidden), so that the panel outlives it;
// the pop-over has no parent, so nothing else deletes the panel with it.
#include <QFrame>
#include <QPointer>

class QAbstractButton;

namespace markup {

class PopOver : public QFrame {
    Q_OBJECT
public:
    PopOver(QWidget *panel, QAbstractButton *anchor);
    // Gives the panel back to `owner` and deletes the pop-over later.
    void dismiss(QWidget *owner);

private:
    QPointer<QWidget> m_panel;
};

} // namespace markup
