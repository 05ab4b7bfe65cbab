// Stand-ins for the screens of the exhibits subsystem until it lands: the
// dashboard login (opened from the first screen, with the last e-mail address
// or the password-reset mode as its data), the saved-file viewer and the
// exhibit browser (opened from the deposition's exhibits button, in-meeting).
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    StandInScreen::registerStandIn(QStringLiteral("ExhibitLogin"), {}, QStringLiteral("The dashboard"));
    StandInScreen::registerStandIn(QStringLiteral("ExhibitViewer"), {}, QStringLiteral("The saved-file viewer"));
    StandInScreen::registerStandIn(QStringLiteral("ExhibitBrowser"), {}, QStringLiteral("The exhibit browser"));
    return true;
}();
} // namespace
