// Stand-in for the local connect form until the local realtime screens land
// (delete this file then).
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    StandInScreen::registerStandIn(QStringLiteral("BrevaxLocalConnect"));
    return true;
}();
} // namespace
