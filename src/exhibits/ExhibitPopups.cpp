/*
 * Puts an ErrorPopup or an InfoPopup over the navigator's active view, then fills in its message
 * label.
 */
#include "ExhibitPopups.h"

#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/InfoPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewNavigator.h"

#include <QLabel>

namespace ExhibitPopups {
void show(bool error, const QString &text)
{
    auto *a = meetingApp_Tellarion_Android::instance();
    QWidget *over = a && a->navigator() ? a->navigator()->activeView() : nullptr;
    if (!over)
        return;
    QLabel *label = nullptr;
    if (error) {
        auto *p = new brevaxis::overlays::ErrorPopup;
        p->open(over);
        label = p->lbl_Message;
    } else {
        auto *p = new brevaxis::overlays::InfoPopup;
        p->open(over);
        label = p->lbl_Message;
    }
    // The format is set before the text, so that markup characters in a message show as written
    // instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}
} // namespace ExhibitPopups
