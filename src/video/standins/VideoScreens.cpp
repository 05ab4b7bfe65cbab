// The video subsystem's screens, registered at load with the stand-ins so
// that every program that shows the meeting's screens has them: the webcam
// screens and the camera and microphone controls, the web video player and
// the desktop-share viewer.
#include "video/screens/VideoScreensRegistration.h"
#include "video/screens/WebcamScreens.h"

namespace {
const bool registered = [] {
    video::registerWebcamScreens();
    video::registerPlayerScreens();
    return true;
}();
} // namespace
