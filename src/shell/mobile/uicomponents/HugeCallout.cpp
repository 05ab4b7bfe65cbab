/*
 * Keeps a callout's cover target in step with the application's active view, checking at each
 * placement whether that view has changed.
 */
#include "HugeCallout.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"

namespace mobile::uicomponents {

HugeCallout::HugeCallout(QWidget *parent) : ui::HugeCallout(parent)
{
    setObjectName(QStringLiteral("mobile.uicomponents.HugeCallout"));
}

void HugeCallout::updatePlacement()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    QWidget *active = app && app->navigator() ? app->navigator()->activeView() : nullptr;
    if (active && active != m_screen) {
        m_screen = active;
        setCoverTarget(active); // places the callout again when it is open
        // When open, setCoverTarget has already placed the callout, so the base placement below
        // would only repeat it.
        if (isOpen()) {
            return;
        }
    }
    ui::HugeCallout::updatePlacement();
}

} // namespace mobile::uicomponents
