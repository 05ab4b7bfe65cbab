/*
 * Both tests must hold, and a side of exactly 2000 pixels does not count.
 */
#include "RetinaDPI.h"

int RetinaDPI::classify(const QString &osName, QSize screenPixels, int toolkitDpi)
{
    if (osName.contains(QLatin1String("iPad")) && (screenPixels.height() > 2000 || screenPixels.width() > 2000))
        return kRetinaDpi;
    return toolkitDpi;
}
