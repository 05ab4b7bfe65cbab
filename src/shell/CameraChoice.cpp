/*
 * Chooses a camera index by exact position match, then by the given default, and falls back to
 * index 0 if that default is out of range.
 */
#include "CameraChoice.h"

namespace shell {

int chooseCamera(const QStringList &positions, int defaultIndex, const QString &position)
{
    if (positions.isEmpty())
        return -1;
    if (position == QLatin1String("front") || position == QLatin1String("back")) {
        const int found = int(positions.indexOf(position));
        if (found >= 0)
            return found;
    }
    return defaultIndex >= 0 && defaultIndex < positions.size() ? defaultIndex : 0;
}

} // namespace shell
