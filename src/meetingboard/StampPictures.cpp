/*
 * Builds the stamp pictures as drawing commands in a static array and hands out pointers into it
 * by index. The helpers polygon(), ring() and stroke() each append one figure to a picture, so a
 * picture with several parts is a series of calls on the same element. The names sit in a separate
 * list with the same order, so a change to one list must be matched in the other.
 */
#include "StampPictures.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace meetingboard {

namespace {

constexpr quint32 kInk = 0x202020;

// Draws a filled outline through the points and adds the closing edge itself, so callers don't
// repeat the first point. The list must hold at least one point, since the first is read
// unchecked.
void polygon(Graphics &g, std::initializer_list<QPointF> points, quint32 fill, quint32 line = kInk, double thickness = 4)
{
    g.lineStyle(thickness, line);
    g.beginFill(fill);
    const QPointF first = *points.begin();
    g.moveTo(first.x(), first.y());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        g.lineTo(it->x(), it->y());
    g.lineTo(first.x(), first.y());
    g.endFill();
}

void ring(Graphics &g, double cx, double cy, double r, quint32 fill, quint32 line = kInk, double thickness = 4)
{
    g.lineStyle(thickness, line);
    g.beginFill(fill);
    // The circle is eight quadratic curves of 45 degrees each. k puts each control point where the
    // tangents at the curve's two ends meet, and d is the offset of the diagonal points. With
    // centre 50, 50 and r = 40, k is about 16.6 and d about 28.3, so the first curve runs from
    // (90, 50) by control point (90, 33.4) to (78.3, 21.7).
    const double k = r * std::tan(M_PI / 8);
    const double d = r * std::sqrt(0.5);
    g.moveTo(cx + r, cy);
    g.curveTo(cx + r, cy - k, cx + d, cy - d);
    g.curveTo(cx + k, cy - r, cx, cy - r);
    g.curveTo(cx - k, cy - r, cx - d, cy - d);
    g.curveTo(cx - r, cy - k, cx - r, cy);
    g.curveTo(cx - r, cy + k, cx - d, cy + d);
    g.curveTo(cx - k, cy + r, cx, cy + r);
    g.curveTo(cx + k, cy + r, cx + d, cy + d);
    g.curveTo(cx + r, cy + k, cx + r, cy);
    g.endFill();
}

void stroke(Graphics &g, std::initializer_list<QPointF> points, quint32 line, double thickness)
{
    // Unlike polygon(), this begins no fill and adds no closing edge, so the path stays open.
    g.lineStyle(thickness, line);
    const QPointF first = *points.begin();
    g.moveTo(first.x(), first.y());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        g.lineTo(it->x(), it->y());
}

std::array<Graphics, StampPictures::kCount> build()
{
    std::array<Graphics, StampPictures::kCount> p;
    // 1 check mark
    stroke(p[0], {{12, 52}, {40, 82}, {90, 16}}, 0x1E9E3A, 14);
    // 2 cross
    stroke(p[1], {{16, 16}, {84, 84}}, 0xD0312D, 14);
    // Each stroke starts with its own move, so no line joins the two bars.
    stroke(p[1], {{84, 16}, {16, 84}}, 0xD0312D, 14);
    // 3 star
    {
        std::vector<QPointF> pts;
        for (int i = 0; i < 10; ++i) {
            // Even points are the tips and odd points the notches, 36 degrees apart. The start
            // angle of -90 degrees points up because y grows downward: i = 0 gives (50, 8). The
            // lowest tips lie near y = 91, so a centre at y = 54 rather than 50 leaves similar
            // margins above and below.
            const double r = i % 2 ? 20 : 46;
            const double a = -M_PI / 2 + i * M_PI / 5;
            pts.emplace_back(50 + r * std::cos(a), 54 + r * std::sin(a));
        }
        p[2].lineStyle(4, kInk);
        p[2].beginFill(0xF2C230);
        p[2].moveTo(pts[0].x(), pts[0].y());
        for (size_t i = 1; i < pts.size(); ++i)
            p[2].lineTo(pts[i].x(), pts[i].y());
        p[2].lineTo(pts[0].x(), pts[0].y());
        p[2].endFill();
    }
    // 4 heart
    p[3].lineStyle(4, kInk);
    // Four curves run from the bottom tip up the left side and down the right, ending at the start
    // point, so no closing line is needed. The right half mirrors the left about x = 50: control x
    // 6 pairs with 94, and 22 with 78.
    p[3].beginFill(0xD93A6A);
    p[3].moveTo(50, 88);
    p[3].curveTo(6, 56, 12, 30);
    p[3].curveTo(22, 8, 50, 28);
    p[3].curveTo(78, 8, 88, 30);
    p[3].curveTo(94, 56, 50, 88);
    p[3].endFill();
    // 5..8 arrows right, left, up, down
    polygon(p[4], {{10, 38}, {56, 38}, {56, 18}, {92, 50}, {56, 82}, {56, 62}, {10, 62}}, 0x2F6FD0);
    // The left arrow is the right one with x replaced by 100 - x. The up and down arrows are the
    // left and right ones with x and y swapped, so a change of shape has to be made in all four.
    polygon(p[5], {{90, 38}, {44, 38}, {44, 18}, {8, 50}, {44, 82}, {44, 62}, {90, 62}}, 0x2F6FD0);
    polygon(p[6], {{38, 90}, {38, 44}, {18, 44}, {50, 8}, {82, 44}, {62, 44}, {62, 90}}, 0x2F6FD0);
    polygon(p[7], {{38, 10}, {38, 56}, {18, 56}, {50, 92}, {82, 56}, {62, 56}, {62, 10}}, 0x2F6FD0);
    // 9 circle, 10 square, 11 triangle, 12 diamond
    ring(p[8], 50, 50, 40, 0xE8862A);
    polygon(p[9], {{12, 12}, {88, 12}, {88, 88}, {12, 88}}, 0x7A4FC2);
    polygon(p[10], {{50, 10}, {92, 88}, {8, 88}}, 0x26A69A);
    polygon(p[11], {{50, 6}, {94, 50}, {50, 94}, {6, 50}}, 0xC2185B);
    // 13 plus, 14 minus
    polygon(p[12], {{38, 10}, {62, 10}, {62, 38}, {90, 38}, {90, 62}, {62, 62}, {62, 90}, {38, 90}, {38, 62}, {10, 62},
                    {10, 38}, {38, 38}},
            0x1E9E3A);
    polygon(p[13], {{10, 38}, {90, 38}, {90, 62}, {10, 62}}, 0xD0312D);
    // 15 exclamation mark in a circle
    ring(p[14], 50, 50, 44, 0xF2C230);
    // The bar and dot are added after the disc they sit on. Their outline has the fill's colour
    // and is thin, so it hardly widens them.
    polygon(p[14], {{44, 20}, {56, 20}, {54, 62}, {46, 62}}, kInk, kInk, 1);
    ring(p[14], 50, 76, 6, kInk, kInk, 1);
    // 16 flag
    stroke(p[15], {{20, 94}, {20, 8}}, kInk, 6);
    polygon(p[15], {{20, 10}, {86, 26}, {20, 46}}, 0xD0312D);
    return p;
}

} // namespace

const Graphics *StampPictures::picture(int index)
{
    // The first call builds all the pictures; later calls reuse them, so the returned pointers
    // stay valid while the program runs and callers must not delete them.
    static const std::array<Graphics, kCount> pictures = build();
    if (index < 0 || index >= kCount)
        return nullptr;
    return &pictures[size_t(index)];
}

QString StampPictures::name(int index)
{
    static const QStringList names = {
        QStringLiteral("Check"), QStringLiteral("Cross"), QStringLiteral("Star"), QStringLiteral("Heart"),
        QStringLiteral("Right"), QStringLiteral("Left"), QStringLiteral("Up"), QStringLiteral("Down"),
        QStringLiteral("Circle"), QStringLiteral("Square"), QStringLiteral("Triangle"), QStringLiteral("Diamond"),
        QStringLiteral("Plus"), QStringLiteral("Minus"), QStringLiteral("Attention"), QStringLiteral("Flag"),
    };
    return index >= 0 && index < names.size() ? names[index] : QString();
}

} // namespace meetingboard
