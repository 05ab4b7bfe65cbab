/*
 * Numbers a tool's properties in the order they are registered, starting at "0".
 */
#include "WhiteboardTool.h"

namespace meetingboard {

void WhiteboardTool::registerProperty(const QString &name, bool required)
{
    m_ids.insert(name, QString::number(m_properties.size()));
    m_properties.append({name, required});
}

} // namespace meetingboard
