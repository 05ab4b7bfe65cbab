// The outlines of the box tools.
#include "Circle.h"
#include "Polygon.h"
#include "Rectangle.h"
#include "Triangle.h"
#include "Wedge.h"

#include "meetingboard/DrawingUtil.h"
#include "meetingboard/Graphics.h"
#include "meetingboard/PropertyBag.h"

#include <algorithm>
#include <cmath>

namespace meetingboard {

void Rectangle::trace(Graphics &g, const PropertyBag &, int w, int h)
{
    DrawingUtil::drawRectangle(g, 0, 0, w, h);
}

void Circle::trace(Graphics &g, const PropertyBag &, int w, int h)
{
    DrawingUtil::drawCircle(g, 0, 0, w, h);
}

void Triangle::trace(Graphics &g, const PropertyBag &bag, int w, int h)
{
    if (value::number(bag.getProperty(QStringLiteral("type"))) == 1) {
        g.moveTo(0, 0);
        g.lineTo(0, h);
        g.lineTo(w, h);
        g.lineTo(0, 0);
        return;
    }
    g.moveTo(w / 2.0, 0);
    g.lineTo(0, h);
    g.lineTo(w, h);
    g.lineTo(w / 2.0, 0);
}

void Polygon::trace(Graphics &g, const PropertyBag &bag, int W, int H)
{
    if (W == 0 || H == 0)
        return;
    const int n = std::clamp(value::whole(bag.getProperty(QStringLiteral("points"))), kMinPoints, kMaxPoints);
    const double r = std::abs(double(W)) / 2;
    const double step = 360.0 / n;
    const double c = std::trunc(r);
    const double rad = M_PI / 180;
    // The first pass measures corners 1 to n - 1 on a circle of radius r. Corner 0, the top one,
    // is left out because it lies at y = 0 or less than one unit above it.
    double minX = 0, maxX = 0, maxY = 0;
    for (int k = 1; k < n; ++k) {
        const double theta = k * step * rad;
        const double ax = c - r * std::sin(theta);
        const double ay = c - r * std::cos(theta);
        if (k == 1) {
            minX = maxX = ax;
            maxY = std::abs(ay);
        } else {
            minX = std::min(minX, ax);
            maxX = std::max(maxX, ax);
            maxY = std::max(maxY, std::abs(ay));
        }
    }
    if (maxX - minX == 0 || maxY == 0)
        return;
    const double s = W < 0 ? -1 : 1;
    const double x0 = std::trunc(c - minX);
    // Scaling by the measured extent spreads the corners over the box. With W = 100, H = 50 and
    // four points the extent is 100 by 100, so sx = 1 and sy = 0.5, and the corners land at (50,
    // 0), (0, 25), (50, 50) and (100, 25). A negative W or H mirrors the shape.
    const double sx = W / (maxX - minX);
    const double sy = H / maxY;
    const double startX = x0 * sx, startY = (c - r) * s;
    g.moveTo(startX, startY);
    for (int k = 1; k < n; ++k) {
        const double theta = k * step * rad;
        double y = (c - r * std::cos(theta)) * sy;
        // As c is r cut to a whole number, an odd width can lift corners near the top out of the
        // box: W = 101 with 64 points gives -0.26 before scaling at k = 1, which is pulled back to
        // 0.
        if (y < 0 && H >= 0)
            y = 0;
        else if (y > 0 && H < 0)
            y = 0;
        g.lineTo((x0 - r * std::sin(theta)) * sx, y);
    }
    g.lineTo(startX, startY);
}

void Wedge::beforeStroke(Graphics &g, int w, int h)
{
    g.beginFill(0, 0);
    g.lineStyle(0, 0, 0);
    DrawingUtil::drawRectangle(g, 0, 0, w, h);
    g.endFill();
}

void Wedge::trace(Graphics &g, const PropertyBag &bag, int W, int H)
{
    const int A = std::clamp(value::whole(bag.getProperty(QStringLiteral("angle"))), -kMaxAngle, kMaxAngle);
    const double rx = W / 2.0, ry = H / 2.0;
    const double cx = W - rx, cy = ry;
    g.moveTo(cx, cy);
    g.lineTo(W, ry);
    // Steps of at most 45 degrees: an angle of 100 gives three of 33.3. An angle of 0 gives none
    // and skips the division by n.
    const int n = int(std::ceil(std::abs(A) / 45.0));
    if (n > 0) {
        const double t = -(double(A) / n) * M_PI / 180;
        double a = 0;
        for (int i = 0; i < n; ++i) {
            a += t;
            const double m = a - t / 2;
            // The control point is where the tangents at both ends of the step meet, at the radius
            // divided by cos(t / 2).
            g.curveTo(cx + std::cos(m) * rx / std::cos(t / 2), cy + std::sin(m) * ry / std::cos(t / 2),
                      cx + std::cos(a) * rx, cy + std::sin(a) * ry);
        }
    }
    g.lineTo(cx, cy);
}

} // namespace meetingboard
