/*
 * Finds the camera mode closest to a wanted one: first an exact size that is fast enough, then the
 * nearest size. The result carries the wanted rate, not the camera's own.
 */
#include "CaptureMode.h"

#include <cmath>
#include <limits>

namespace media {

CaptureMode chooseCaptureMode(const QList<CaptureMode> &formats, const CaptureMode &wanted)
{
    if (formats.isEmpty())
        return wanted;
    for (const CaptureMode &m : formats)
        if (m.width == wanted.width && m.height == wanted.height && m.fps >= wanted.fps)
            return {m.width, m.height, wanted.fps};
    bool anyReaches = false;
    for (const CaptureMode &m : formats)
        anyReaches = anyReaches || m.fps >= wanted.fps;
    const double wantArea = double(wanted.width) * wanted.height;
    const double wantAspect = wanted.height > 0 ? double(wanted.width) / wanted.height : 0;
    const CaptureMode *best = nullptr;
    double bestArea = std::numeric_limits<double>::max();
    double bestAspect = std::numeric_limits<double>::max();
    for (const CaptureMode &m : formats) {
        // Skipping null modes also keeps the division by height below valid.
        if (m.isNull() || (anyReaches && m.fps < wanted.fps))
            continue;
        // For 320x240 (area 76800), 352x288 is off by 24576 and 640x480 by 230400, so 352x288
        // wins.
        const double area = std::abs(double(m.width) * m.height - wantArea);
        const double aspect = std::abs(double(m.width) / m.height - wantAspect);
        if (area < bestArea || (area == bestArea && aspect < bestAspect)) {
            best = &m;
            bestArea = area;
            bestAspect = aspect;
        }
    }
    if (!best)
        return wanted;
    return {best->width, best->height, wanted.fps};
}

} // namespace media
