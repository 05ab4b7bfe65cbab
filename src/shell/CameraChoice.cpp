#include "CameraChoice.h"

namespace shell {

int chooseCamera(const QList<QCameraDevice::Position> &positions, int defaultIndex, const QString &position)
{
    if (positions.isEmpty())
        return -1;
    const QCameraDevice::Position want = position == QLatin1String("front") ? QCameraDevice::FrontFace
                                         : position == QLatin1String("back")  ? QCameraDevice::BackFace
                                                                              : QCameraDevice::UnspecifiedPosition;
    if (want != QCameraDevice::UnspecifiedPosition) {
        const int found = int(positions.indexOf(want));
        if (found >= 0)
            return found;
    }
    return defaultIndex >= 0 && defaultIndex < positions.size() ? defaultIndex : 0;
}

} // namespace shell
