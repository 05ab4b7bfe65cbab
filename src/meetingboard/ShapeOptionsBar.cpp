/*
 * Keeps the starting values for new shapes of one tool in a table keyed by property name. The
 * constructor fills in common defaults and then adjusts them for the named tool; change() stores
 * later edits and passes them on to a selected shape.
 */
#include "ShapeOptionsBar.h"

namespace meetingboard {

ShapeOptionsBar::ShapeOptionsBar(const QString &tool, QWidget *parent) : WhiteboardMenuBar(parent)
{
    setObjectName(QStringLiteral("menu"));
    const Value black = 0.0, blue = double(0x1F4E9E);
    m_values = {{QStringLiteral("lineSize"), 2.0}, {QStringLiteral("lineColor"), blue},
                {QStringLiteral("fillColor"), -1.0}, {QStringLiteral("color"), blue}};
    // insert() replaces an existing entry, so Text turns the common blue into black. A tool not
    // named in this chain keeps just the four common values.
    if (tool == QLatin1String("Text")) {
        m_values.insert(QStringLiteral("color"), black);
        m_values.insert(QStringLiteral("text"), QString());
        m_values.insert(QStringLiteral("font"), QStringLiteral("Sans"));
        m_values.insert(QStringLiteral("fontSize"), 14.0);
    } else if (tool == QLatin1String("Line") || tool == QLatin1String("Triangle")) {
        m_values.insert(QStringLiteral("type"), 0.0);
    } else if (tool == QLatin1String("Polygon")) {
        m_values.insert(QStringLiteral("points"), 5.0);
    } else if (tool == QLatin1String("Wedge")) {
        m_values.insert(QStringLiteral("angle"), 90.0);
    } else if (tool == QLatin1String("Stamp")) {
        m_values.insert(QStringLiteral("fillColor"), double(0xC0392B));
        m_values.insert(QStringLiteral("type"), 0.0);
    }
}

void ShapeOptionsBar::change(const QString &name, const Value &value)
{
    // Stored even when no shape is selected, so the next shape can start with it.
    m_values.insert(name, value);
    if (getSelectedShape())
        updateValue(name, value);
}

} // namespace meetingboard
