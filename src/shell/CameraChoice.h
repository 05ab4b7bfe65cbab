#pragma once
// Which device camera the application hands out for a position text
// ("front" or "back"): the first camera, in the device's order, whose
// position matches; otherwise the device's default camera; -1 when the
// device has none. A pure rule over the cameras' positions, so it can be
// checked without camera hardware.
#include <QCameraDevice>
#include <QList>
#include <QString>

namespace shell {

// `positions` lists the device's cameras in order; `defaultIndex` is the
// default camera's place in that list, or -1 when the device names none (the
// first camera is then the default).
int chooseCamera(const QList<QCameraDevice::Position> &positions, int defaultIndex, const QString &position);

} // namespace shell
