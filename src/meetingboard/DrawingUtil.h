#pragma once
// The board's drawing routines. Each only traces a path with the target's
// current stroke and fill; none starts or ends a fill.
#include <QPointF>

namespace meetingboard {

class Graphics;

class DrawingUtil {
public:
    // The closed path (x, y), (x, y + h), (x + w, y + h), (x + w, y), (x, y).
    static void drawRectangle(Graphics &target, int x, int y, int width, int height);
    // The ellipse inscribed in the box (0, 0)..(width, height) as eight
    // quadratic curves from the 3 o'clock point; x and y do not move it.
    // A zero width or height traces nothing.
    static void drawCircle(Graphics &target, int x, int y, int width, int height);
    // Dashes of `dash` separated by gaps of `gap` from `from` to `to`, the
    // last dash cut at `to`. A dash and gap whose sum is not positive, or a
    // line of more than kMaxDashes dashes, traces a plain line instead.
    static void drawDashLine(Graphics &target, QPointF from, QPointF to, double dash, double gap);

    static constexpr double kDiagonal = 0.70711;
    static constexpr int kMaxDashes = 100000;
};

} // namespace meetingboard
