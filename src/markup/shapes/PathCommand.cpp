/*
 * Turns one list of move and line steps into drawing calls, SVG path data or canvas statements,
 * keeping the order of the list.
 */
#include "PathCommand.h"

#include "ExportText.h"

namespace markup {

void drawPath(VectorDrawing &g, const PathCommands &commands)
{
    for (const PathCommand &c : commands) {
        if (c.op == 'M')
            g.moveTo(c.x, c.y);
        else
            g.lineTo(c.x, c.y);
    }
}

// The leading blank before each command lets the result be appended directly to path data that
// already exists, as the line's SVG export does.
QString svgPathData(const PathCommands &commands)
{
    QString d;
    for (const PathCommand &c : commands)
        d += QStringLiteral(" ") + QLatin1Char(c.op) + ExportText::number(c.x) + QLatin1Char(' ') +
             ExportText::number(c.y);
    return d;
}

QString scriptPath(const QString &ctx, const PathCommands &commands)
{
    QString out;
    for (const PathCommand &c : commands)
        out += ctx + (c.op == 'M' ? QStringLiteral(".moveTo(") : QStringLiteral(".lineTo(")) +
               ExportText::number(c.x) + QLatin1Char(',') + ExportText::number(c.y) + QStringLiteral("); ");
    return out;
}

} // namespace markup
