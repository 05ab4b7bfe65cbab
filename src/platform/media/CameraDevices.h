#pragma once
// The cameras the app can choose from. Normally the machine's own (asked of
// the media module); a test, or the setting TELL_CAMERAS, gives synthetic
// ones instead: "pattern:<name>[:front|back]" and "file:<path>[:front|back]",
// separated by ";". Synthetic lists need no module.
#include "CameraDevice.h"

#include <QList>
#include <QObject>
#include <optional>

namespace media {

class VideoInput;

class CameraDevices {
public:
    static QList<CameraDevice> available();
    // Replaces the machine's cameras (tests); nullopt gives them back.
    static void setSynthetic(std::optional<QList<CameraDevice>> devices);
    // Parses the TELL_CAMERAS form.
    static QList<CameraDevice> parse(const QString &setting);
    static bool hasCamera() { return !available().isEmpty(); }
    // The first camera at `position` ("front"/"back"), else the default one,
    // else the first; nullopt without cameras.
    static std::optional<CameraDevice> choose(const QString &position);
    // The camera of a device of the list; nullptr when it cannot be made.
    static VideoInput *make(const CameraDevice &device, QObject *parent = nullptr);
};

} // namespace media
