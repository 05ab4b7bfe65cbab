#pragma once
// The one-time hint that points a new user at the menu button: a callout
// with a label, whose text the opener fills in after opening, and one button
// that closes it.
#include "ui/Callout.h"

class QLabel;
class QPushButton;

namespace kv3::overlays {

class NavigateMessage : public ui::Callout {
    Q_OBJECT
public:
    explicit NavigateMessage(QWidget *parent = nullptr);

    QLabel *label;
    QPushButton *btn_Close;

    // Sizes the callout to the label's text again (after the opener set it).
    void refit();
};

} // namespace kv3::overlays
