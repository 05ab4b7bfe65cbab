#pragma once
// One camera the app can choose: one of the machine's, or a synthetic one (a
// moving pattern, a video file) that tests and the setting TELL_CAMERAS give.
#include <QString>

namespace media {

struct CameraDevice {
    enum Kind { Device, Pattern, File };
    Kind kind = Device;
    QString id;          // device id, or the pattern's name, or the file path
    QString description;
    QString position;    // "front", "back" or ""
    bool isDefault = false;
};

} // namespace media
