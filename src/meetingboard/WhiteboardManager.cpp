/*
 * Creates the board's parts, wires them together and routes pointer, key and connection events
 * between them. A press goes to the shown editor first, then to the topmost shape under the
 * pointer, and otherwise to the stage; a frame callback then runs until the release. The parts
 * reach each other through this object, so construction and teardown order matter. Pointer
 * position, held keys and focus are kept here and read by the other parts.
 */
#include "WhiteboardManager.h"

#include "ConnectionManager.h"
#include "ContextMenuController.h"
#include "IPagePrinter.h"
#include "KeyController.h"
#include "PageController.h"
#include "ShapeController.h"
#include "DisplayNode.h"
#include "RuntimeLayer.h"
#include "SelectionManager.h"
#include "ShapeManager.h"
#include "ShapeOptionsBar.h"
#include "ShapeRef.h"
#include "StageManager.h"
#include "WhiteboardTool.h"
#include "_menuBrideStamps.h"
#include "clock/FrameTicker.h"
#include "editors/BoardEditors.h"
#include "editors/IWhiteboardEditor.h"
#include "tools/BoardTools.h"

#include <QGraphicsItem>
#include <QHBoxLayout>
#include <cmath>

namespace meetingboard {

WhiteboardManager::WhiteboardManager(QObject *parent)
    : QObject(parent), m_runtime(new RuntimeLayer), m_tools(this), m_toolController(&m_tools)
{
    m_scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    // The scene takes ownership of the layer, so m_runtime is never deleted here.
    m_scene.addItem(m_runtime);
    m_stage = std::make_unique<StageManager>(this, &m_scene, m_runtime);
    m_connection = std::make_unique<ConnectionManager>(this, nullptr);
    m_shapeController = std::make_unique<ShapeController>(this, m_connection.get());
    m_pageController = std::make_unique<PageController>(this, m_connection.get());
    m_connection->setPageEvents(m_pageController.get());
    m_keyController = std::make_unique<KeyController>([this](int key) { return isKeyDown(key); });
    m_selection = std::make_unique<SelectionManager>(this, m_connection.get(), m_stage->editorArea());
    // The selection needs the stage's editor area to be built, so the stage comes first and is
    // given the connection and selection afterwards.
    m_stage->setServices(m_connection.get(), m_selection.get());
    registerBoardTools(m_tools);
    for (IWhiteboardEditor *editor : makeBoardEditors(this, m_stage->editorArea()))
        registerEditor(editor);
    // The tool box: one box per tool, named after it, holding its settings bar.
    for (int i = 0; i < m_tools.toolCount(); ++i) {
        const QString name = m_tools.getTool(i)->getName();
        auto *box = new QWidget;
        // ToolManager finds a tool's box by this object name, so it must equal the tool's name.
        box->setObjectName(name);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        if (name == QLatin1String("Stamp"))
            row->addWidget(new _menuBrideStamps(box));
        else
            row->addWidget(new ShapeOptionsBar(name, box));
        m_toolBox.addWidget(box);
    }
    m_tools.setMenuStack(&m_toolBox);
    m_shapes = std::make_unique<ShapeManager>(this, m_runtime, m_stage->editorArea());
    m_stage->onResize();
    // Connected only once m_shapes exists, because the slot clears it.
    connect(m_connection.get(), &ConnectionManager::connectionClosed, this, &WhiteboardManager::disconnect);
    // Comes last, since setting a tool already uses the selection, the stage, the controller and
    // the menu stack.
    m_tools.setTool(QStringLiteral("Select"));
}

WhiteboardManager::~WhiteboardManager()
{
    // The frame callback captures this object, so it must be removed before the members go.
    stopPolling();
    // Leaving comes before m_shapes is reset, because a close signal raised here would lead to a
    // call on it.
    m_connection->disconnect();
    m_contextMenu.reset();
    m_shapes.reset();
}

void WhiteboardManager::registerEditor(IWhiteboardEditor *editor)
{
    if (!editor)
        return;
    // An editor that already has a parent item keeps both its place and its visibility.
    if (!editor->parentItem()) {
        editor->setVisible(false);
        editor->setParentItem(m_stage->editorArea());
    }
    m_editors.insert(editor->getName(), editor);
}

BoardEventDispatcher &WhiteboardManager::pageEvents() { return *m_pageController; }

ContextMenuController &WhiteboardManager::contextMenuController()
{
    // The callback reads m_pointer each time it is called, so the menu gets the current position,
    // not the one at creation.
    if (!m_contextMenu)
        m_contextMenu = std::make_unique<ContextMenuController>(m_shapeController.get(), [this] { return m_pointer; });
    return *m_contextMenu;
}

void WhiteboardManager::setDrawMode(const QString &mode)
{
    if (mode != DRAW_MODE_SCROLLING && mode != DRAW_MODE_SCALE && mode != DRAW_MODE_FIXED)
        return;
    // The mode is stored before the resize and the signal, so code that runs in response sees the
    // new one.
    m_drawMode = mode;
    m_stage->setScaleMode(mode == DRAW_MODE_SCALE);
    m_stage->onResize();
    emit drawModeChanged(mode);
}

IBoardConnection *WhiteboardManager::connection() { return m_connection.get(); }
ISelectionManager *WhiteboardManager::selection() { return m_selection.get(); }
IStageManager *WhiteboardManager::stage() { return m_stage.get(); }
BoardEventDispatcher *WhiteboardManager::shapeEvents() { return m_shapeController.get(); }

bool WhiteboardManager::printPage(IPagePrinter &printer)
{
    return m_pageController->printPage(printer);
}

// A coordinate and the result are whole numbers: below 0 the amount back to
// 0; in the fixed mode, beyond the drawing area's size the (negative) amount
// back to its edge.
static int correction(double v, bool fixed, double size)
{
    // Non-finite input counts as 0, and the clamp keeps the result within int range. For a size of
    // 800 in fixed mode, -12.7 is cut to -12 and gives 12, 830.9 is cut to 830 and gives -30, and
    // 800.5 gives 0. In the other modes 830.9 also gives 0.
    const double whole = std::isfinite(v) ? std::clamp(std::trunc(v), -1e9, 1e9) : 0;
    if (whole < 0)
        return int(-whole);
    const double edge = std::trunc(size);
    if (fixed && whole > edge)
        return int(edge - whole);
    return 0;
}

int WhiteboardManager::getXCorrectionFromValue(double v) const
{
    return correction(v, m_drawMode == DRAW_MODE_FIXED, m_stage->getWidth());
}

int WhiteboardManager::getYCorrectionFromValue(double v) const
{
    return correction(v, m_drawMode == DRAW_MODE_FIXED, m_stage->getHeight());
}

void WhiteboardManager::connectAs(rtmp::Connection *connection, const QString &boardId)
{
    m_connection->connect(connection, boardId);
}

void WhiteboardManager::disconnect()
{
    m_connection->disconnect();
    m_shapes->clear();
}

void WhiteboardManager::setEnableCreation(bool on)
{
    // Cleared before the tool change; "Select" is the one name setTool() accepts while creation is
    // off.
    m_creation = on;
    if (!on)
        m_tools.setTool(QStringLiteral("Select"));
}

void WhiteboardManager::setEnableSelection(bool on)
{
    m_selecting = on;
    if (!on) {
        m_tools.setTool(QStringLiteral("Select"));
        // setTool() may have shown the bar of a shape that is still selected, so the plain
        // "Select" box is shown explicitly before the selection is dropped.
        m_tools.showMenu(QStringLiteral("Select"));
        m_selection->disposeEditor();
    }
}

void WhiteboardManager::setShiftHeld(bool held)
{
    if (held)
        m_keysDown.insert(Qt::Key_Shift);
    else
        m_keysDown.remove(Qt::Key_Shift);
}

void WhiteboardManager::pointerPress(const QPointF &p, bool shift)
{
    setShiftHeld(shift);
    m_pointer = p;
    m_focused = true;
    // Zero means no callback is registered. The check stops a second press without a release from
    // adding another one, whose predecessor could then no longer be removed.
    if (!m_poll)
        m_poll = clk::FrameTicker::instance().add([this] { m_stage->onSimulateMouse(); });
    // The editor shown takes presses on its hooks and move area first.
    if (IWhiteboardEditor *editor = m_selection->shownEditor(); editor && editor->onMouseDown())
        return;
    // Items come topmost first. From each one the search climbs through its parents, because the
    // item hit may be a child such as a text field inside a shape's node. A node counts only if it
    // is visible and its shape's sID is known to m_shapes; otherwise the climb goes on, and then
    // the next item down is tried.
    DisplayNode *hit = nullptr;
    for (QGraphicsItem *item : m_scene.items(p, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        for (QGraphicsItem *i = item; i; i = i->parentItem()) {
            auto *node = dynamic_cast<DisplayNode *>(i);
            if (node && node->shape && node->isVisible() && m_shapes->getShape(node->shape->sID)) {
                hit = node;
                break;
            }
        }
        if (hit)
            break;
    }
    if (hit)
        m_shapes->handleNodePress(hit, true, false, shift);
    else
        m_stage->onMouseDown();
}

void WhiteboardManager::pointerMove(const QPointF &p)
{
    m_pointer = p;
}

void WhiteboardManager::pointerRelease(const QPointF &p)
{
    // Stored before the stage is told, so a handler that asks for the pointer gets the release
    // point.
    m_pointer = p;
    stopPolling();
    m_stage->onMouseUp();
}

void WhiteboardManager::stopPolling()
{
    if (m_poll)
        clk::FrameTicker::instance().remove(m_poll);
    // Resetting to zero makes repeated calls harmless and lets the next press register again.
    m_poll = 0;
}

void WhiteboardManager::keyPress(int key, bool shift)
{
    setShiftHeld(shift);
    // Shift is tracked through the flag alone, so a Shift key event with the flag off does not
    // mark it as held.
    if (key != Qt::Key_Shift)
        m_keysDown.insert(key);
    // The key controller gets the key even without focus and is told the focus state. The key is
    // already in the held set, so its isKeyDown() callback sees it.
    m_keyController->onKeyDown(key, m_focused);
    if (m_focused)
        m_stage->onKeyDown(key);
}

void WhiteboardManager::keyRelease(int key)
{
    m_keysDown.remove(key);
}

} // namespace meetingboard
