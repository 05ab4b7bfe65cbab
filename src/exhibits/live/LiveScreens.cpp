/*
 * Ties the class name held by DepoExhibitPanel to the Exhibits view.
 */
#include "LiveScreens.h"

#include "Exhibits.h"
#include "ui/ViewRegistry.h"

namespace exhibits {
void registerLiveScreens()
{
    ui::registerView<Exhibits>(QString::fromLatin1(DepoExhibitPanel::CLASS_NAME));
}
} // namespace exhibits
