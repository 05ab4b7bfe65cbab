/*
 * Turns the press, polled moves and release of the pointer into either a new shape or a marquee
 * selection. onMouseDown() opens the gesture, moveStep() updates it for each new pointer position
 * and onMouseUp() closes it. The values of a shape in progress gather in m_bag, which goes to the
 * connection on release, while the preview node is thrown away. Selecting and creating need the
 * services from setServices(); without them those steps are skipped. resizeBase() keeps the scene
 * rectangle and the content scale in step with the content.
 */
#include "StageManager.h"

#include "ConnectionManager.h"
#include "DisplayNode.h"
#include "IBoard.h"
#include "ICustomPress.h"
#include "RuntimeLayer.h"
#include "SelectionManager.h"
#include "ShapeManager.h"
#include "ShapeRef.h"
#include "TextField.h"
#include "ToolManager.h"
#include "WhiteboardMenuBar.h"
#include "WhiteboardTool.h"

#include <QGraphicsScene>
#include <QPen>
#include <QTextCursor>
#include <cmath>
#include <limits>

namespace meetingboard {

namespace {
// A layer that draws nothing of its own.
class Area : public QGraphicsItem {
public:
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};
} // namespace

StageManager::StageManager(IBoard *board, QGraphicsScene *scene, RuntimeLayer *runtime)
    : m_board(board), m_scene(scene), m_runtime(runtime), m_background(new QGraphicsRectItem),
      m_userArea(new Area), m_editorArea(new Area), m_marquee(new QGraphicsRectItem)
{
    m_background->setPen(Qt::NoPen);
    m_background->setBrush(Qt::NoBrush);
    // The background lies lowest and the editor area one step above the user area, so editor items
    // and the marquee cover the preview.
    m_background->setZValue(-1e9);
    m_userArea->setZValue(1e9);
    m_editorArea->setZValue(1e9 + 1);
    QPen dash(QColor(0x77, 0x77, 0x77));
    dash.setDashPattern({5, 5});
    dash.setCosmetic(true);
    m_marquee->setPen(dash);
    m_marquee->setParentItem(m_editorArea);
    m_marquee->setVisible(false);
    m_scene->addItem(m_background);
    m_scene->addItem(m_userArea);
    m_scene->addItem(m_editorArea);
    // Zero is raised to the visible size, so the scene starts at 800 by 600.
    resizeBase(0, 0);
}

// Removing a remaining preview uses m_scene, so the scene must still exist at this point if there
// is one.
StageManager::~StageManager()
{
    dropPreview();
}

void StageManager::setServices(ConnectionManager *connection, SelectionManager *selection)
{
    m_connection = connection;
    m_selection = selection;
}

QRectF StageManager::drawingLayerBounds() const
{
    QRectF r = m_runtime->contentRect();
    // The preview counts as content, so the base can grow while a shape is being drawn.
    if (m_current)
        r = r.united(m_current->contentRect());
    return r;
}

// Sizes lose their fraction, a value that is not finite counts as 0, and the visible size is the
// lower limit. In scale mode a visible 800 by 600 with content of 1600 by 900 gives min(1, 0.5,
// 0.67), so a scale of 0.5.
void StageManager::resizeBase(double width, double height)
{
    width = std::max(std::trunc(std::isfinite(width) ? width : 0), m_areaW);
    height = std::max(std::trunc(std::isfinite(height) ? height : 0), m_areaH);
    const double scale = m_scale ? std::min({1.0, m_areaW / width, m_areaH / height}) : 1.0;
    if (scale != m_contentScale) {
        m_contentScale = scale;
        if (scaleChanged)
            scaleChanged(scale);
    }
    m_background->setRect(0, 0, width, height);
    m_scene->setSceneRect(0, 0, width, height);
    m_lastW = width;
    m_lastH = height;
}

void StageManager::onResize()
{
    const QRectF b = drawingLayerBounds();
    resizeBase(b.isNull() ? 0 : b.right(), b.isNull() ? 0 : b.bottom());
}

// The node holds a raw pointer to its shape, so it is deleted before m_currentShape is released.
void StageManager::dropPreview()
{
    if (m_current) {
        m_scene->removeItem(m_current);
        delete m_current;
        m_current = nullptr;
    }
    m_currentShape.reset();
    m_inMove = false;
}

void StageManager::onMouseDown()
{
    // No real pointer position equals infinity, so the first poll after a press is always handled,
    // even if the pointer has not moved.
    m_last = QPointF(std::numeric_limits<double>::infinity(), 0);
    if (m_selection)
        m_selection->disposeEditor();
    dropPreview();
    ToolManager *tools = m_board->toolManager();
    WhiteboardTool *tool = tools->getSelectedToolClass();
    if (!tool)
        return;
    const QPointF p = m_board->pointerOnDrawingLayer();
    if (tool->getName() == QLatin1String("Select")) {
        tools->showMenu(QStringLiteral("Select"));
        if (m_board->enableSelection()) {
            m_marquee->setPos(p);
            m_marquee->setRect(0, 0, 0, 0);
            m_marquee->setVisible(true);
        }
        return;
    }
    // The starting values come from the selected menu, so without one no shape is begun.
    if (!m_board->enableCreation() || !tool->canInstanciate || !tools->getSelectedMenu())
        return;
    m_bag = PropertyBag();
    const double x = value::roundHalfUp(p.x()), y = value::roundHalfUp(p.y());
    m_bag.setProperty(QStringLiteral("x"), x);
    m_bag.setProperty(QStringLiteral("y"), y);
    if (tool->expectsProperty(QStringLiteral("width")))
        m_bag.setProperty(QStringLiteral("width"), 1.0);
    if (tool->expectsProperty(QStringLiteral("height")))
        m_bag.setProperty(QStringLiteral("height"), 1.0);
    // Menu values are written after the position and the size of 1, and would replace them under
    // the same name. An absent value leaves the earlier one in place.
    for (const auto &entry : tool->getPropertyBagSource()) {
        const Value v = tools->getSelectedMenu()->getValue(entry.name);
        if (!value::absent(v))
            m_bag.setProperty(entry.name, v);
    }
    m_currentShape = std::make_shared<ShapeRef>(QString());
    m_current = new DisplayNode;
    m_current->tool = tool;
    m_current->shape = m_currentShape.get();
    m_current->setPos(x, y);
    m_currentShape->sprite = m_current;
    m_currentShape->_owner = m_board;
    tool->initShape(m_current, m_bag, true);
    if (tool->customPress) {
        auto *custom = dynamic_cast<ICustomPress *>(tool);
        // A custom tool can refuse the press by answering false. The preview joins the user area
        // only after this, so a refused one does not show up there.
        if (custom && !custom->onMouseDown(m_currentShape.get())) {
            dropPreview();
            return;
        }
    }
    m_current->setParentItem(m_userArea);
    m_inMove = true;
}

void StageManager::onSimulateMouse()
{
    const QPointF p = m_board->pointerOnDrawingLayer();
    if (p == m_last)
        return;
    m_last = p;
    moveStep(p);
}

void StageManager::moveStep(const QPointF &p)
{
    WhiteboardTool *tool = m_board->toolManager()->getSelectedToolClass();
    ShapeManager *shapes = m_board->shapeManager();
    if (m_inMove && tool && m_current) {
        if (tool->customPress) {
            if (auto *custom = dynamic_cast<ICustomPress *>(tool))
                custom->onMouseMove(m_currentShape.get());
        } else {
            // A press at x 100 and a pointer at 150.7 without correction give a width of 50.
            // Dragging left gives a negative width, which drawShape() receives unchanged. With
            // Shift the width is also used as the height.
            const double px = std::trunc(p.x()) + m_board->getXCorrection();
            const double py = std::trunc(p.y()) + m_board->getYCorrection();
            const double w = px - value::number(m_bag.getProperty(QStringLiteral("x")));
            const double h = m_board->isKeyDown(Qt::Key_Shift) ? w : py - value::number(m_bag.getProperty(QStringLiteral("y")));
            m_bag.setProperty(QStringLiteral("width"), w);
            m_bag.setProperty(QStringLiteral("height"), h);
            tool->drawShape(m_current, m_bag);
        }
        // Growing only keeps the base from shrinking under the pointer during the gesture.
        if (shapes)
            shapes->resetBounds(true);
    } else if (m_marquee->isVisible()) {
        const QPointF d = p - m_marquee->pos();
        // A drag from (100, 100) to (60, 80) gives a size of -40 by -20; normalizing turns it into
        // a rectangle of 40 by 20 that starts at (-40, -20) from the press point.
        m_marquee->setRect(QRectF(0, 0, d.x(), d.y()).normalized());
        if (shapes)
            shapes->resetBounds(true);
    }
    // Passed on whatever the gesture is, since a drag of selected shapes follows the pointer
    // through this call.
    if (shapes)
        shapes->onMouseMove(p);
}

void StageManager::onMouseUp()
{
    // Handles the final pointer position before handleClick() releases a drag, so the last stretch
    // of movement is not lost.
    onSimulateMouse();
    ShapeManager *shapes = m_board->shapeManager();
    if (shapes)
        shapes->handleClick();
    ToolManager *tools = m_board->toolManager();
    WhiteboardTool *tool = tools->getSelectedToolClass();
    if (m_inMove && tool && m_current) {
        m_inMove = false;
        if (tool->customPress) {
            auto *custom = dynamic_cast<ICustomPress *>(tool);
            if (custom && !custom->onMouseUp(m_currentShape.get())) {
                dropPreview();
                return;
            }
        } else {
            // Unlike moveStep(), the final size keeps the fraction of the pointer: 150.7 from a
            // start at 100 is stored as 50.7.
            const QPointF p = m_board->pointerOnDrawingLayer();
            const double w = p.x() + m_board->getXCorrection() - value::number(m_bag.getProperty(QStringLiteral("x")));
            const double h = m_board->isKeyDown(Qt::Key_Shift) ? w
                                       : p.y() + m_board->getYCorrection() - value::number(m_bag.getProperty(QStringLiteral("y")));
            m_bag.setProperty(QStringLiteral("width"), w);
            m_bag.setProperty(QStringLiteral("height"), h);
        }
        // The local tool pointer was taken before this switch, so the shape is still drawn and
        // created as Text.
        if (tool->getName() == QLatin1String("Text"))
            tools->setTool(QStringLiteral("Select"));
        tool->drawShape(m_current, m_bag);
        if (m_connection)
            m_connection->createShape(tool->id, m_bag);
        dropPreview();
        // With the preview gone, the base may shrink back to the remaining content.
        if (shapes)
            shapes->resetBounds(false);
        return;
    }
    if (m_marquee->isVisible()) {
        m_marquee->setVisible(false);
        // A click without movement leaves an empty rectangle, which intersects nothing. Half a
        // unit on each side makes it 1 by 1, so a plain click can hit a shape.
        const QRectF area = m_marquee->mapRectToScene(m_marquee->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        QList<ShapePtr> hit;
        if (shapes) {
            for (const ShapePtr &s : shapes->getShapes()) {
                // Touching the marquee is enough; a shape need not lie fully inside it.
                if (s->sprite && s->sprite->isVisible() && s->sprite->contentRect().intersects(area))
                    hit << s;
            }
        }
        // No hit needs no action, because the press has already disposed of the editor.
        if (m_selection) {
            if (hit.size() == 1)
                m_selection->focusSingleShape(hit.first());
            else if (hit.size() > 1)
                m_selection->focusMultiple(hit);
        }
        m_marquee->setPos(0, 0);
        m_marquee->setRect(0, 0, 3, 3);
        onResize();
    }
}

void StageManager::deleteSelection()
{
    if (!m_selection || !m_connection)
        return;
    const QList<ShapePtr> selected = m_selection->selectedShapes();
    if (selected.size() == 1)
        m_connection->deleteShape(selected.first());
    else if (selected.size() > 1)
        m_connection->deleteShapes(selected);
}

void StageManager::onKeyDown(int key)
{
    if (!m_selection)
        return;
    if (key == Qt::Key_Delete) {
        // A selected range in the text being edited: the key edits the text.
        const QList<ShapePtr> selected = m_selection->selectedShapes();
        // Only a single Text shape with a selected range keeps the key for its text. With a bare
        // cursor the shape itself is deleted.
        if (selected.size() == 1 && selected.first()->sprite && selected.first()->sprite->__txt
            && selected.first()->tool() && selected.first()->tool()->getName() == QLatin1String("Text")
            && selected.first()->sprite->__txt->textCursor().hasSelection())
            return;
        // Reads the shapes from the selection, so it has to run before the editor is disposed of.
        deleteSelection();
        m_selection->disposeEditor();
        m_board->toolManager()->showMenu(QStringLiteral("Select"), nullptr);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
        m_selection->keyNavigate(key);
    }
}

} // namespace meetingboard
