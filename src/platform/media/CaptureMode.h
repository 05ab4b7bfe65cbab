#pragma once
// A camera's capture mode, and the rule that picks one for a video profile
// (chooseCaptureMode: the media module's, defined with the cameras).
#include <QList>
#include <QString>

namespace media {

struct CaptureMode {
    int width = 0;
    int height = 0;
    double fps = 0;

    bool isNull() const { return width <= 0 || height <= 0; }
    QString toString() const { return QStringLiteral("%1x%2@%3").arg(width).arg(height).arg(fps); }
    bool operator==(const CaptureMode &o) const = default;
};

// The mode to ask of a camera for `wanted`: the camera's own mode of that
// size and rate when it has one; otherwise the rate is kept and the size is
// the camera's nearest (smallest difference in area, then in aspect), among
// its modes that reach the rate when any do. With no modes (a source that
// takes any size) `wanted` itself.
CaptureMode chooseCaptureMode(const QList<CaptureMode> &formats, const CaptureMode &wanted);

} // namespace media
