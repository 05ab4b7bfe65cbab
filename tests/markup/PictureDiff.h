#pragma once
// Comparing what two canvases (or one canvas at two moments) painted.
#include <QImage>
#include <QRect>

namespace markup::testing {
// Pixels that differ between two pictures inside a rectangle (clipped to both).
inline int differingPixels(const QImage &a, const QImage &b, const QRect &r)
{
    const QRect in = r.intersected(a.rect()).intersected(b.rect());
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}
} // namespace markup::testing
