/*
 * Passes tool requests to the registry, which calls back onSetTool() once a change has succeeded;
 * only then do listeners and buttons learn of it.
 */
#include "ToolController.h"

#include "ToolManager.h"
#include "WhiteboardTool.h"

#include <QAbstractButton>

namespace meetingboard {

void ToolController::setTool(const QString &name)
{
    m_tools->setTool(name);
}

QString ToolController::selectedTool() const
{
    WhiteboardTool *t = m_tools->getSelectedToolClass();
    return t ? t->getName() : QStringLiteral("none");
}

void ToolController::registerButton(const QString &name, QAbstractButton *button)
{
    m_buttons.insert(name, button);
}

void ToolController::onSetTool(const QString &name)
{
    dispatchEvent(ToolEvent(ToolEvent::TOOL_CHANGE, name));
    // Unchecking comes first, so choosing the same tool again still ends with its button checked.
    if (m_lastButton && m_lastButton->isCheckable())
        m_lastButton->setChecked(false);
    // A tool with no button, or whose button was deleted, leaves m_lastButton as it was.
    if (QAbstractButton *b = m_buttons.value(name)) {
        m_lastButton = b;
        b->setCheckable(true);
        b->setChecked(true);
    }
}

} // namespace meetingboard
