/*
 * Owns the tools and finds them by position or by name. A tool change goes through setTool(),
 * which checks the request, swaps the active tool, picks the option bar and then tells the stage
 * and the controller. Bars are found by object name in the menu stack, and at most one of them is
 * tracked as the selected bar.
 */
#include "ToolManager.h"

#include "GroupShapeRef.h"
#include "IBoard.h"
#include "ISelectionManager.h"
#include "IStageManager.h"
#include "ToolController.h"
#include "WhiteboardMenuBar.h"
#include "WhiteboardTool.h"

#include <QStackedWidget>
#include <cmath>

namespace meetingboard {

ToolManager::~ToolManager() = default;

void ToolManager::registerTool(std::unique_ptr<WhiteboardTool> tool)
{
    // The id is the index the tool is about to get, so the first one is "0"; it is set before
    // init() runs.
    tool->id = QString::number(m_tools.size());
    tool->init(m_board);
    // The pointer must be taken before the move below empties it. A second tool with the same name
    // replaces the first in name lookups, but both stay reachable by id.
    m_byName.insert(tool->getName(), tool.get());
    m_tools.push_back(std::move(tool));
}

WhiteboardTool *ToolManager::getTool(double id) const
{
    // With three tools, 2 is accepted, while 3, -1, 1.5 and NaN give null. The finite check comes
    // first, so the cast below gets a valid index.
    if (!std::isfinite(id) || id < 0 || id >= double(m_tools.size()) || std::trunc(id) != id)
        return nullptr;
    return m_tools[size_t(id)].get();
}

bool ToolManager::setTool(const QString &name)
{
    const QString select = QStringLiteral("Select");
    if (!m_board->enableCreation() && name != select)
        return false;
    WhiteboardTool *tool = getToolByName(name);
    if (!tool)
        return false;
    // Both refusals come earlier, so a failed request leaves the active tool untouched. Choosing
    // the active tool again still deselects and selects it.
    if (m_active)
        m_active->onDeselect();
    m_active = tool;
    tool->onSelect();
    ISelectionManager *selection = m_board->selection();
    if (name != select) {
        showMenu(name);
        if (selection)
            selection->disposeEditor();
    } else {
        // With "Select", the bar follows the selection: one shape shows its own tool's bar,
        // several of the same type share one through a group, and a mixed or empty selection shows
        // the plain "Select" bar.
        const QList<ShapePtr> selected = selection ? selection->selectedShapes() : QList<ShapePtr>();
        if (selected.size() == 1) {
            WhiteboardTool *t = selected.first()->tool();
            showMenu(t ? t->getName() : select, selected.first());
        } else if (selected.size() > 1 && selection->areShapesSameType() && selected.first()->tool()) {
            showMenu(selected.first()->tool()->getName(), std::make_shared<GroupShapeRef>(selected));
        } else {
            showMenu(select);
        }
    }
    if (IStageManager *stage = m_board->stage())
        stage->setTool(name);
    if (ToolController *controller = m_board->toolController())
        controller->onSetTool(name);
    return true;
}

QWidget *ToolManager::box(const QString &name) const
{
    if (!m_stack)
        return nullptr;
    for (int i = 0; i < m_stack->count(); ++i) {
        if (m_stack->widget(i)->objectName() == name)
            return m_stack->widget(i);
    }
    return nullptr;
}

void ToolManager::showMenu(const QString &boxName, const ShapePtr &shape)
{
    // The old bar lets go of its shape even when the new box is not found.
    if (m_selectedMenu)
        m_selectedMenu->setSelectedShape(nullptr);
    QWidget *b = box(boxName);
    if (!b)
        return;
    m_stack->setCurrentWidget(b);
    m_selectedMenu = b->findChild<WhiteboardMenuBar *>(QStringLiteral("menu"), Qt::FindDirectChildrenOnly);
    if (!m_selectedMenu || !shape)
        return;
    m_selectedMenu->setSelectedShape(shape);
    // A group's shared values are in its own bag, not in the one propertyBag() returns.
    const PropertyBag *bag = &shape->propertyBag();
    if (auto *group = dynamic_cast<GroupShapeRef *>(shape.get()))
        bag = &group->gpropertyBag;
    for (const QString &name : bag->getAllPropertys())
        m_selectedMenu->setValue(name, bag->getProperty(name));
}

WhiteboardMenuBar *ToolManager::getMenu(const QString &boxName) const
{
    QWidget *b = box(boxName);
    return b ? b->findChild<WhiteboardMenuBar *>(QStringLiteral("menu"), Qt::FindDirectChildrenOnly) : nullptr;
}

void ToolManager::onDisposeEditor()
{
    if (m_selectedMenu)
        m_selectedMenu->setSelectedShape(nullptr);
}

} // namespace meetingboard
