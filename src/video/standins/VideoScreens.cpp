// Stand-ins for the screens of the video subsystem until it lands: the web
// video player and the desktop-share viewer (on the standard-meeting base
// screen, so a meeting that opens on them has its menu and exit) and the
// deposition's camera and microphone pop-overs (the webcam screens and the
// standard meeting's panels have files of their own).
#include "session/standins/MeetingStandIn.h"
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    for (const char *name : {"WVP", "kv3.views.VTL"})
        MeetingStandIn::registerStandIn(QString::fromLatin1(name));
    for (const char *name : {"com.brevaxis.overlays.CamControls", "com.brevaxis.overlays.MicControls"})
        StandInScreen::registerStandIn(QString::fromLatin1(name));
    return true;
}();
} // namespace
