// The video subsystem's screens at start: the real web video player and
// desktop-share viewer, and stand-ins for the deposition's camera and
// microphone pop-overs until they land (the webcam screens and the standard
// meeting's panels have files of their own).
#include "shell/StandInScreen.h"
#include "video/screens/VideoScreensRegistration.h"

namespace {
const bool registered = [] {
    video::registerPlayerScreens();
    for (const char *name : {"com.brevaxis.overlays.CamControls", "com.brevaxis.overlays.MicControls"})
        StandInScreen::registerStandIn(QString::fromLatin1(name));
    return true;
}();
} // namespace
