#pragma once
// Which device camera the application hands out for a position text
// ("front" or "back"): the first camera, in the device's order, whose
// position matches; otherwise the device's default camera; -1 when the
// device has none. A pure rule over the cameras' positions, so it can be
// checked without camera hardware.
#include <QString>
#include <QStringList>

namespace shell {

// `positions` lists the positions of the device's cameras in order ("front",
// "back", or "" when unknown); `defaultIndex` is the default camera's place in
// that list, or -1 when the device names none (the first camera is then the
// default).
int chooseCamera(const QStringList &positions, int defaultIndex, const QString &position);

} // namespace shell
