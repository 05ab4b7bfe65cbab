/*
 * Traces rectangles, ellipses and dashed lines into a Graphics as moves, segments and curves. The
 * routines share no state, and each traced path starts with its own move, so calls can come in any
 * order.
 */
#include "DrawingUtil.h"

#include "Graphics.h"

#include <cmath>

namespace meetingboard {

void DrawingUtil::drawRectangle(Graphics &g, int x, int y, int w, int h)
{
    // Widened to double before adding, so x + w cannot overflow an int.
    const double x0 = x, y0 = y, x1 = double(x) + w, y1 = double(y) + h;
    g.moveTo(x0, y0);
    g.lineTo(x0, y1);
    g.lineTo(x1, y1);
    g.lineTo(x1, y0);
    g.lineTo(x0, y0);
}

void DrawingUtil::drawCircle(Graphics &g, int, int, int width, int height)
{
    if (width == 0 || height == 0)
        return; // the control offsets divide by the radii
    const double rx = width / 2.0, ry = height / 2.0;
    const double cx = rx, cy = ry;
    const double dx = rx * kDiagonal, dy = ry * kDiagonal;
    // Each control point lies where the tangents at an axis point and a diagonal point meet. In a
    // 100 by 100 box the radii are 50, dx is 35.36 and kx is 35.36 - 14.64 = 20.71.
    const double kx = dx - (ry - dy) * rx / ry;
    const double ky = dy - (rx - dx) * ry / rx;
    g.moveTo(cx + rx, cy);
    g.curveTo(cx + rx, cy - ky, cx + dx, cy - dy);
    g.curveTo(cx + kx, cy - ry, cx, cy - ry);
    g.curveTo(cx - kx, cy - ry, cx - dx, cy - dy);
    g.curveTo(cx - rx, cy - ky, cx - rx, cy);
    g.curveTo(cx - rx, cy + ky, cx - dx, cy + dy);
    g.curveTo(cx - kx, cy + ry, cx, cy + ry);
    g.curveTo(cx + kx, cy + ry, cx + dx, cy + dy);
    g.curveTo(cx + rx, cy + ky, cx + rx, cy);
}

void DrawingUtil::drawDashLine(Graphics &g, QPointF from, QPointF to, double dash, double gap)
{
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    double length = std::sqrt(dx * dx + dy * dy);
    // The negated test also catches NaN. Each pass of the loop below shortens the length by dash +
    // gap, so it ends only if that sum is positive.
    if (!(dash + gap > 0) || !std::isfinite(length) || length / (dash + gap) > kMaxDashes) {
        g.moveTo(from.x(), from.y());
        g.lineTo(to.x(), to.y());
        return;
    }
    const double direction = std::atan2(dy, dx);
    const double cs = std::cos(direction), sn = std::sin(direction);
    g.moveTo(from.x(), from.y());
    QPointF p = from;
    while (length > 0) {
        p += QPointF(cs * dash, sn * dash);
        length -= dash;
        // From 0 to 10 with dash 4 and gap 3, the dashes run 0 to 4 and 7 to 10, the second cut
        // back from 11.
        if (length < 0)
            p = to;
        g.lineTo(p.x(), p.y());
        p += QPointF(cs * gap, sn * gap);
        g.moveTo(p.x(), p.y());
        length -= gap;
    }
    g.moveTo(to.x(), to.y());
}

} // namespace meetingboard
