#pragma once
// The cameras the app can choose from. Normally the machine's own
// (QMediaDevices); a test, or the setting TELL_CAMERAS, gives synthetic ones
// instead: "pattern:<name>[:front|back]" and "file:<path>[:front|back]",
// separated by ";". Each device makes its frame source.
#include "CaptureMode.h"
#include "FrameSource.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace media {

struct CameraDevice {
    enum Kind { Device, Pattern, File };
    Kind kind = Device;
    QString id;          // device id, or the pattern's name, or the file path
    QString description;
    QString position;    // "front", "back" or ""
    bool isDefault = false;
};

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
    static std::unique_ptr<FrameSource> makeSource(const CameraDevice &device);
};

} // namespace media
