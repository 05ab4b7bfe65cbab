#include "WhiteboardManager.h"

#include "ConnectionManager.h"
#include "IPagePrinter.h"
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
#include "tools/BoardTools.h"

#include <QGraphicsItem>
#include <QHBoxLayout>
#include <cmath>

namespace meetingboard {

WhiteboardManager::WhiteboardManager(QObject *parent)
    : QObject(parent), m_runtime(new RuntimeLayer), m_tools(this), m_toolController(&m_tools)
{
    m_scene.setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    m_scene.addItem(m_runtime);
    m_stage = std::make_unique<StageManager>(this, &m_scene, m_runtime);
    m_connection = std::make_unique<ConnectionManager>(this, &m_pageEvents);
    m_shapeController = std::make_unique<ShapeController>(this, m_connection.get());
    m_selection = std::make_unique<SelectionManager>(this, m_connection.get(), m_stage->editorArea(),
                                                     [this] { return m_shift; });
    m_stage->setServices(m_connection.get(), m_selection.get());
    registerBoardTools(m_tools);
    // The tool box: one box per tool, named after it, holding its settings bar.
    for (int i = 0; i < m_tools.toolCount(); ++i) {
        const QString name = m_tools.getTool(i)->getName();
        auto *box = new QWidget;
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
    connect(m_connection.get(), &ConnectionManager::connectionClosed, this, &WhiteboardManager::disconnect);
    m_tools.setTool(QStringLiteral("Select"));
}

WhiteboardManager::~WhiteboardManager()
{
    stopPolling();
    m_connection->disconnect();
    m_shapes.reset();
}

IBoardConnection *WhiteboardManager::connection() { return m_connection.get(); }
ISelectionManager *WhiteboardManager::selection() { return m_selection.get(); }
IStageManager *WhiteboardManager::stage() { return m_stage.get(); }
BoardEventDispatcher *WhiteboardManager::shapeEvents() { return m_shapeController.get(); }

bool WhiteboardManager::printPage(IPagePrinter &printer)
{
    QGraphicsItem *editors = m_stage->editorArea();
    const bool editorsShown = editors->isVisible();
    editors->setVisible(false);
    const QRectF content = m_runtime->contentRect();
    const QRectF area(0, 0, std::max(content.right(), 1.0), std::max(content.bottom(), 1.0));
    const bool ok = printer.printPage(m_scene, area);
    editors->setVisible(editorsShown);
    return ok;
}

int WhiteboardManager::getXCorrectionFromValue(double v) const
{
    const double whole = std::isfinite(v) ? std::clamp(std::trunc(v), -1e9, 1e9) : 0;
    return whole < 0 ? int(-whole) : 0;
}

int WhiteboardManager::getYCorrectionFromValue(double v) const
{
    return getXCorrectionFromValue(v);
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
    m_creation = on;
    if (!on)
        m_tools.setTool(QStringLiteral("Select"));
}

void WhiteboardManager::setEnableSelection(bool on)
{
    m_selecting = on;
    if (!on) {
        m_tools.setTool(QStringLiteral("Select"));
        m_tools.showMenu(QStringLiteral("Select"));
        m_selection->disposeEditor();
    }
}

void WhiteboardManager::setShiftHeld(bool held)
{
    m_shift = held;
    m_stage->shiftHeld = held;
}

void WhiteboardManager::pointerPress(const QPointF &p, bool shift)
{
    setShiftHeld(shift);
    m_pointer = p;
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
    if (!m_poll)
        m_poll = clk::FrameTicker::instance().add([this] { m_stage->onSimulateMouse(); });
}

void WhiteboardManager::pointerMove(const QPointF &p)
{
    m_pointer = p;
}

void WhiteboardManager::pointerRelease(const QPointF &p)
{
    m_pointer = p;
    stopPolling();
    m_stage->onMouseUp();
}

void WhiteboardManager::stopPolling()
{
    if (m_poll)
        clk::FrameTicker::instance().remove(m_poll);
    m_poll = 0;
}

void WhiteboardManager::keyPress(int key, bool shift)
{
    setShiftHeld(shift);
    m_stage->onKeyDown(key);
}

} // namespace meetingboard
