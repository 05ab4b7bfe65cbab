// Stand-ins for the screens of the video subsystem until it lands: the
// webcam screen, the web video player, the desktop-share viewer and the
// deposition's camera and microphone pop-overs.
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    for (const char *name : {"Webcams", "WVP", "kv3.views.VTL", "com.brevaxis.overlays.CamControls", "com.brevaxis.overlays.MicControls"})
        StandInScreen::registerStandIn(QString::fromLatin1(name));
    return true;
}();
} // namespace
