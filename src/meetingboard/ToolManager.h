#pragma once
// The board's tool registry: it numbers the tools in registration order (the
// ids travel on the wire), switches the active tool under the board's rules,
// and shows the option bar that belongs to the tool or to the selected
// shapes, loaded with their values.
#include "BoardEvent.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include "WhiteboardMenuBar.h"
#include "WhiteboardTool.h"
#include <QString>
#include <memory>
#include <vector>

#include <QStackedWidget>

namespace meetingboard {

class IBoard;
class WhiteboardMenuBar;
class WhiteboardTool;

class ToolManager {
public:
    explicit ToolManager(IBoard *board) : m_board(board) {}
    ~ToolManager();

    // The tool's id becomes the number of tools registered before it; its
    // init runs with the board.
    void registerTool(std::unique_ptr<WhiteboardTool> tool);
    // The tool with that id (a whole number), or null.
    WhiteboardTool *getTool(double id) const;
    WhiteboardTool *getToolByName(const QString &name) const { return m_byName.value(name); }
    WhiteboardTool *getSelectedToolClass() const { return m_active; }
    int toolCount() const { return int(m_tools.size()); }

    bool setTool(const QString &name);
    void showMenu(const QString &boxName, const ShapePtr &shape = nullptr);
    // The bar named "menu" in the stack's box of that name, or null.
    WhiteboardMenuBar *getMenu(const QString &boxName) const;
    WhiteboardMenuBar *getSelectedMenu() const { return m_selectedMenu; }
    void setMenuStack(QStackedWidget *stack) { m_stack = stack; }
    QStackedWidget *menuStack() const { return m_stack; }
    // The selection was dropped: the selected bar lets go of its shape.
    void onDisposeEditor();

private:
    QWidget *box(const QString &name) const;

    IBoard *m_board;
    std::vector<std::unique_ptr<WhiteboardTool>> m_tools;
    QHash<QString, WhiteboardTool *> m_byName;
    WhiteboardTool *m_active = nullptr;
    QPointer<QStackedWidget> m_stack;
    QPointer<WhiteboardMenuBar> m_selectedMenu;
};

} // namespace meetingboard
