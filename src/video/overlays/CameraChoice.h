#pragma once
// What both flavours of camera controls do with a choice of camera: the
// user's `usefrontcamera` setting (true in a new record), and the endpoint's
// camera for the front or the back position (the app's getCamera: the first
// camera there, else the default one). The endpoint keeps one camera object
// per device, so switching back and forth makes none anew and leaves no
// preview or stream with a camera that went away.
class FMSEndpoint;

namespace video {

class CameraChoice {
public:
    static bool useFront();
    // Writes the setting, then makes the camera of that position the
    // endpoint's (hasVideo true). A machine without any camera keeps the
    // endpoint as it was; false then.
    static bool choose(FMSEndpoint &endpoint, bool front);
    // The screen orientation while the own video is sent: on the desktop the
    // window keeps the shape the user gives it, so neither locking it to
    // landscape nor freeing it does anything.
    static void lockLandscape(bool locked);
};

} // namespace video
