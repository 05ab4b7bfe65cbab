/*
 * Gets the camera list from a function found by name in a separately loaded module. The lookup
 * runs once, so a failure is logged once and later calls return an empty list with index -1.
 */
#include "Cameras.h"

#include "base/AppModule.h"

#include <QDebug>

namespace dev {

namespace {
using ListCameras = void (*)(QList<CameraEntry> *, int *);
}

QList<CameraEntry> Cameras::list(int *defaultIndex)
{
    static ListCameras entry = [] {
        const base::AppModule module{"TELL_CAMERA_MODULE", QStringLiteral(TELL_CAMERA_MODULE_NAME),
                                     QStringLiteral(TELL_CAMERA_INSTALL_DIR), QStringLiteral(TELL_CAMERA_MODULE_PATH)};
        QString error;
        // The cast hides any mismatch, so the module's function must keep exactly the ListCameras
        // signature.
        auto f = reinterpret_cast<ListCameras>(module.resolve("tell_list_cameras", &error));
        if (!f)
            qWarning().noquote() << "Cameras: camera module not loaded:" << error;
        return f;
    }();
    QList<CameraEntry> out;
    *defaultIndex = -1;
    if (entry)
        entry(&out, defaultIndex);
    return out;
}

} // namespace dev
