#pragma once
// The device's cameras, listed by a module of their own (`tell_cameras`,
// loaded on the first call): the multimedia libraries it links (sound
// servers, codecs) then stay out of the app's start. Only the position enum
// of QCameraDevice is used here, which needs its header and no library.
#include <QByteArray>
#include <QCameraDevice>
#include <QList>
#include <QString>

namespace dev {

struct CameraEntry {
    QByteArray id; // QCameraDevice::id(), to open the camera by
    QString description;
    QCameraDevice::Position position = QCameraDevice::UnspecifiedPosition;
};

class Cameras {
public:
    // The cameras in the device's order; `*defaultIndex` is the default
    // camera's place in the list, or -1. Empty when the module is missing.
    static QList<CameraEntry> list(int *defaultIndex);
};

} // namespace dev
