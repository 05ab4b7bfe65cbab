/*
 * Records drawing calls as commands and replays them onto a QPainter or as text. While recording,
 * touch() and lineStyle() keep running extremes, so bounds() need not walk the list. paint() works
 * out pen, brush and current point from the start of the list on every call, so the effect of a
 * command depends on those before it. Without clear(), new commands and extremes add to the old
 * ones.
 */
#include "Graphics.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace meetingboard {

void Graphics::clear()
{
    m_commands.clear();
    // The old extremes can stay: with the flag off, the next finite point overwrites them.
    m_touched = false;
    m_maxThickness = 0;
}

void Graphics::lineStyle(double thickness, quint32 rgb, double alpha)
{
    m_commands.push_back({Op::LineStyle, thickness, 0, 0, 0, rgb & 0xFFFFFF, alpha});
    // Invisible strokes do not widen the bounds. The maximum holds until clear(), even when
    // thinner styles follow.
    if (alpha > 0 && std::isfinite(thickness))
        m_maxThickness = std::max(m_maxThickness, thickness);
}

void Graphics::beginFill(quint32 rgb, double alpha)
{
    m_commands.push_back({Op::BeginFill, 0, 0, 0, 0, rgb & 0xFFFFFF, alpha});
}

void Graphics::endFill()
{
    m_commands.push_back({Op::EndFill});
}

void Graphics::touch(double x, double y)
{
    // A NaN or infinite coordinate would spoil the extremes; its command still stays in the list.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (!m_touched) {
        m_minX = m_maxX = x;
        m_minY = m_maxY = y;
        m_touched = true;
        return;
    }
    m_minX = std::min(m_minX, x);
    m_maxX = std::max(m_maxX, x);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y);
}

void Graphics::moveTo(double x, double y)
{
    m_commands.push_back({Op::MoveTo, x, y});
    touch(x, y);
}

void Graphics::lineTo(double x, double y)
{
    m_commands.push_back({Op::LineTo, x, y});
    touch(x, y);
}

void Graphics::curveTo(double cx, double cy, double x, double y)
{
    m_commands.push_back({Op::CurveTo, cx, cy, x, y});
    // A quadratic curve stays inside the triangle of its start, control and end points, so
    // counting the control point may overstate the area but cannot cut the curve off.
    touch(cx, cy);
    touch(x, y);
}

QRectF Graphics::bounds() const
{
    if (!m_touched)
        return {};
    // Points from (0, 0) to (10, 10) with a thickest stroke of 4 give (-2, -2) to (12, 12).
    const double h = m_maxThickness / 2;
    return QRectF(QPointF(m_minX - h, m_minY - h), QPointF(m_maxX + h, m_maxY + h));
}

void Graphics::paint(QPainter *painter, const QColor &tint) const
{
    auto colour = [&](quint32 rgb, double alpha) {
        QColor c = tint.isValid() ? tint : QColor::fromRgb(QRgb(rgb));
        c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
        return c;
    };
    QPen pen(Qt::NoPen);
    QBrush brush;
    bool filling = false;
    QPainterPath stroke, fill;
    QPointF at;
    // Paints the segments gathered under the current pen, so it must run before the pen changes.
    // The new path starts at the current point, which lets a line continue across a style change.
    auto flushStroke = [&] {
        if (!stroke.isEmpty() && pen.style() != Qt::NoPen)
            painter->strokePath(stroke, pen);
        stroke = QPainterPath();
        stroke.moveTo(at);
    };
    auto flushFill = [&] {
        if (filling) {
            fill.closeSubpath();
            painter->fillPath(fill, brush);
        }
        filling = false;
        fill = QPainterPath();
    };
    for (const Command &c : m_commands) {
        switch (c.op) {
        case Op::LineStyle:
            flushStroke();
            if (c.alpha <= 0) {
                pen = QPen(Qt::NoPen);
            } else {
                pen = QPen(colour(c.rgb, c.alpha), std::max(c.a, 0.0));
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                // A cosmetic pen ignores the painter's scale, so the line stays equally thin at
                // every zoom.
                if (c.a <= 0)
                    pen.setCosmetic(true); // a hairline
            }
            break;
        case Op::BeginFill:
            flushFill();
            filling = c.alpha > 0;
            brush = QBrush(colour(c.rgb, c.alpha));
            fill.moveTo(at);
            break;
        case Op::EndFill:
            flushFill();
            break;
        case Op::MoveTo:
            at = {c.a, c.b};
            stroke.moveTo(at);
            if (filling)
                fill.moveTo(at);
            break;
        case Op::LineTo:
            at = {c.a, c.b};
            stroke.lineTo(at);
            if (filling)
                fill.lineTo(at);
            break;
        case Op::CurveTo:
            at = {c.c, c.d};
            stroke.quadTo(QPointF(c.a, c.b), at);
            if (filling)
                fill.quadTo(QPointF(c.a, c.b), at);
            break;
        }
    }
    // A fill still open at the end is closed and painted before the stroke, so the outline lies on
    // top. Strokes wait for a style change or the end of the list, and so also cover fills that
    // ended in the meantime.
    flushFill();
    flushStroke();
}

QString Graphics::number(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    QString s = QString::number(v, 'f', 2);
    // Zeros are dropped only behind a decimal point: 12.50 becomes 12.5 and 100.00 becomes 100.
    // Infinities have no point and pass unchanged.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A small negative such as -0.001 rounds to -0.00 and is trimmed to -0 by now.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QStringList Graphics::toLines() const
{
    QStringList out;
    auto hex = [](quint32 rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')); };
    for (const Command &c : m_commands) {
        switch (c.op) {
        case Op::LineStyle:
            out << QStringLiteral("stroke %1 %2 %3").arg(number(c.a), hex(c.rgb), number(c.alpha));
            break;
        case Op::BeginFill:
            out << QStringLiteral("fill %1 %2").arg(hex(c.rgb), number(c.alpha));
            break;
        case Op::EndFill:
            out << QStringLiteral("end");
            break;
        case Op::MoveTo:
            out << QStringLiteral("M %1 %2").arg(number(c.a), number(c.b));
            break;
        case Op::LineTo:
            out << QStringLiteral("L %1 %2").arg(number(c.a), number(c.b));
            break;
        case Op::CurveTo:
            out << QStringLiteral("Q %1 %2 %3 %4").arg(number(c.a), number(c.b), number(c.c), number(c.d));
            break;
        }
    }
    return out;
}

QString Graphics::pathString() const
{
    QStringList path;
    for (const QString &line : toLines()) {
        // The first letter is enough to tell them apart, as style lines start in lower case.
        if (line.startsWith(QLatin1Char('M')) || line.startsWith(QLatin1Char('L')) || line.startsWith(QLatin1Char('Q')))
            path << line;
    }
    return path.join(QStringLiteral("; "));
}

} // namespace meetingboard
