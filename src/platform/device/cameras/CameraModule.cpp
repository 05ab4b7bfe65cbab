// The camera module: lists the device's cameras through Qt Multimedia. Loaded
// by dev::Cameras on first use.
#include "device/Cameras.h"

#include <QMediaDevices>

extern "C" Q_DECL_EXPORT void tell_list_cameras(QList<dev::CameraEntry> *out, int *defaultIndex)
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice &c : cameras)
        out->append({c.id(), c.description(), c.position()});
    *defaultIndex = int(cameras.indexOf(QMediaDevices::defaultVideoInput()));
}
