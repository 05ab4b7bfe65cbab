// Stand-ins for the screens of the video subsystem until it lands: the web
// video player, the desktop-share viewer and the deposition's camera and
// microphone pop-overs (the webcam screens and the standard meeting's panels
// have files of their own).
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    for (const char *name : {"WVP", "kv3.views.VTL", "com.brevaxis.overlays.CamControls", "com.brevaxis.overlays.MicControls"})
        StandInScreen::registerStandIn(QString::fromLatin1(name));
    return true;
}();
} // namespace
