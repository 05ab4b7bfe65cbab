/*
 * Enters both exhibit screens in the view registry, each under its name and with its class.
 */
#include "ExhibitScreens.h"

#include "ExhibitBrowser.h"
#include "ExhibitViewer.h"
#include "ui/ViewRegistry.h"

namespace exhibits {
void registerScreens()
{
    ui::registerView<ExhibitBrowser>(QStringLiteral("ExhibitBrowser"));
    ui::registerView<ExhibitViewer>(QString::fromLatin1(ExhibitViewer::kClassName));
}
} // namespace exhibits
