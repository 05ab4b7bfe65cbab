// Stand-ins for the screens of the video subsystem not built yet: the web
// video player and the desktop-share viewer, on the standard-meeting base
// screen so that a meeting that opens on them has its menu and exit. The
// webcam screens and the camera and microphone controls are the real ones,
// registered here at load with the stand-ins so that every program that
// shows the meeting's screens has them.
#include "session/standins/MeetingStandIn.h"
#include "video/screens/WebcamScreens.h"

namespace {
const bool registered = [] {
    for (const char *name : {"WVP", "kv3.views.VTL"})
        MeetingStandIn::registerStandIn(QString::fromLatin1(name));
    video::registerWebcamScreens();
    return true;
}();
} // namespace
