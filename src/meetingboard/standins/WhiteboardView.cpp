// Stand-in for the meeting whiteboard screen until that subsystem lands.
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    StandInScreen::registerStandIn(QStringLiteral("WhiteboardView"));
    return true;
}();
} // namespace
