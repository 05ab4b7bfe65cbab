// Stand-ins for the screens of the video subsystem until it lands: the
// webcam screen, the web video player and the desktop-share viewer.
#include "shell/StandInScreen.h"

namespace {
const bool registered = [] {
    for (const char *name : {"Webcams", "WVP", "kv3.views.VTL"})
        StandInScreen::registerStandIn(QString::fromLatin1(name));
    return true;
}();
} // namespace
