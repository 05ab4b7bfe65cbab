#pragma once
// One step of a computed outline (arrow heads, wedge, polygon): move to or
// line to a point, and how the figures' lists of them are drawn and written.
#include "display/VectorDrawing.h"

#include <QString>
#include <vector>

namespace markup {

struct PathCommand {
    char op; // 'M' or 'L'
    double x, y;
};
using PathCommands = std::vector<PathCommand>;

// Moves and lines along the commands.
void drawPath(VectorDrawing &g, const PathCommands &commands);
// For each command: a blank, the letter, x, a blank and y.
QString svgPathData(const PathCommands &commands);
// ctx.moveTo(x,y); or ctx.lineTo(x,y); for each command.
QString scriptPath(const QString &ctx, const PathCommands &commands);

} // namespace markup
