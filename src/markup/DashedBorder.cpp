/*
 * Draws a rectangle's outline as separate dashes and keeps a copy of the pieces in m_segments. The
 * constructor and update() both store their values and then call draw(), which starts from empty
 * graphics and asks dashes() for the pieces of one side at a time. Width and height may be
 * negative, since a side is followed from its start towards its end whichever way that lies.
 */
#include "DashedBorder.h"

#include "ecma/EcmaNumber.h"

#include <cmath>

namespace markup {

namespace {
// A side of a band stays well below this many dashes; the cap bounds the work
// for absurd sizes or dash lengths.
constexpr double kMaxDashes = 100000;
} // namespace

DashedBorder::DashedBorder(int x, int y, int width, int height, int lineThickness, uint32_t lineColor,
                           double dashLength, double gapLength, QString sides, double alpha)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_lineSize(lineThickness), m_lineColor(lineColor),
      m_dash(dashLength), m_gap(gapLength), m_sides(std::move(sides)), m_alpha(alpha / 100)
{
    setMouseEnabled(false);
    draw();
}

void DashedBorder::update(const QVariantMap &changes)
{
    const auto integer = [&changes](const char *key, int &field) {
        // Absent keys leave their field as it is. Present ones go through script number rules, so
        // 12.7 is cut to 12.
        if (changes.contains(QLatin1String(key)))
            field = ecma::toInt32(ecma::toNumber(changes.value(QLatin1String(key))));
    };
    integer("x", m_x);
    integer("y", m_y);
    integer("width", m_width);
    integer("height", m_height);
    integer("lineThickness", m_lineSize);
    if (changes.contains(QStringLiteral("lineColor")))
        m_lineColor = ecma::toUint32(ecma::toNumber(changes.value(QStringLiteral("lineColor"))));
    if (changes.contains(QStringLiteral("dashLength")))
        m_dash = ecma::toNumber(changes.value(QStringLiteral("dashLength")));
    if (changes.contains(QStringLiteral("gapLength")))
        m_gap = ecma::toNumber(changes.value(QStringLiteral("gapLength")));
    if (changes.contains(QStringLiteral("borderSides")))
        m_sides = changes.value(QStringLiteral("borderSides")).toString();
    if (changes.contains(QStringLiteral("alpha")))
        m_alpha = ecma::toNumber(changes.value(QStringLiteral("alpha"))) / 100;
    draw();
}

std::vector<QLineF> DashedBorder::dashes(const QPointF &a, const QPointF &b, double dash, double gap)
{
    std::vector<QLineF> out;
    // Equal ends have no direction and would divide by zero below; a slanted side gets no dashes.
    if (a == b || (a.x() != b.x() && a.y() != b.y()))
        return out;
    const double period = dash + gap;
    if (!std::isfinite(period) || period <= 0 || !std::isfinite(dash))
        return out;
    const double length = QLineF(a, b).length();
    // Counts whole dash-and-gap periods. With dash 6 and gap 4, a side of 25 holds two: dashes at
    // 0 to 6 and 10 to 16.
    const double n = std::min(std::trunc(length / period), kMaxDashes);
    const QPointF unit = (b - a) / length;
    for (int i = 1; i <= int(n); ++i) {
        const double from = (i - 1) * period;
        out.emplace_back(a + unit * from, a + unit * (from + dash));
    }
    // A closing piece runs from the end of the last full period to the corner, 20 to 25 in that
    // example. A side shorter than one period has no dashes and gets no closing piece either.
    if (!out.empty() && out.back().p2() != b)
        out.emplace_back(a + unit * (n * period), b);
    return out;
}

void DashedBorder::draw()
{
    graphics().clear();
    m_segments.clear();
    graphics().lineStyle(m_lineSize, m_lineColor, m_alpha);
    graphics().beginFill(0xFFFFFF, 0);
    // Widened to double before adding, so x + w cannot overflow an int.
    const double x = m_x, y = m_y, w = m_width, h = m_height;
    const auto side = [&](const char *name, QPointF a, QPointF b) {
        // A plain substring test, so the names may come in any order and with any separator.
        if (!m_sides.contains(QLatin1String(name)))
            return;
        for (const QLineF &d : dashes(a, b, m_dash, m_gap)) {
            graphics().moveTo(d.x1(), d.y1());
            graphics().lineTo(d.x2(), d.y2());
            m_segments.push_back(d);
        }
    };
    side("top", {x, y}, {x + w, y});
    side("right", {x + w, y}, {x + w, y + h});
    side("bottom", {x, y + h}, {x + w, y + h});
    side("left", {x, y}, {x, y + h});
    graphics().endFill();
}

} // namespace markup
