// Stand-in for the tech-support chat window until the meeting session's
// tech-support chat lands: the deposition screen opens it when the media
// server begins a help session, with the support address and the
// technician's name as its data.
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    StandInScreen::registerStandIn(QStringLiteral("com.brevaxis.overlays.TechHelpChatMobile"));
    return true;
}();
} // namespace
