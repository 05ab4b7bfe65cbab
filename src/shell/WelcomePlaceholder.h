#pragma once
// The first screen as far as the application object drives it, until the
// entry subsystem registers the real "Welcome": made with no data, it empties
// the skin record and re-applies the skin when made; when added it clears
// s_skinPath, shows "v" and the application version, fills the key field
// from the user setting "lastDepoKey" and shows a busy indicator while the
// application's t_Auto runs.
#include "ui/View.h"

class QLabel;
class QLineEdit;

namespace ui {
class BusyIndicator;
}

class WelcomePlaceholder : public ui::View {
    Q_OBJECT
public:
    WelcomePlaceholder();

    QLabel *lbl_Version;
    QLineEdit *ti_Key;
    ui::BusyIndicator *busy;

protected:
    void viewAdded() override;
};
