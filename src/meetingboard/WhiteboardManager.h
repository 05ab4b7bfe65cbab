#pragma once
// One meeting board: the scene with its layers, the tool registry and tool
// box (a settings bar per tool), the shape model, the selection, the stage
// and the sync layer. The screen forwards the pointer (in board coordinates)
// and keys; between a press and its release the pointer is polled once a
// frame. joining "wb.<B>." on the meeting's connection fills the board; the
// connection closing empties it.
#include "BoardEventDispatcher.h"
#include "IBoard.h"
#include "ImageSourcePolicy.h"
#include "ToolController.h"
#include "ToolManager.h"

#include <QGraphicsScene>
#include <QObject>
#include <QPointF>
#include <QStackedWidget>
#include <memory>

namespace rtmp {
class Connection;
}

namespace meetingboard {

class ConnectionManager;
class IPagePrinter;
class ShapeController;
class RuntimeLayer;
class SelectionManager;
class StageManager;

class WhiteboardManager : public QObject, public IBoard {
    Q_OBJECT
public:
    explicit WhiteboardManager(QObject *parent = nullptr);
    ~WhiteboardManager() override;

    // IBoard
    ToolManager *toolManager() override { return &m_tools; }
    ToolController *toolController() override { return &m_toolController; }
    IBoardConnection *connection() override;
    ISelectionManager *selection() override;
    ShapeManager *shapeManager() override { return m_shapes.get(); }
    IStageManager *stage() override;
    BoardEventDispatcher *shapeEvents() override;
    bool enableCreation() const override { return m_creation; }
    bool enableSelection() const override { return m_selecting; }
    int getXCorrectionFromValue(double v) const override;
    int getYCorrectionFromValue(double v) const override;
    int getXCorrection() const override { return getXCorrectionFromValue(m_pointer.x()); }
    int getYCorrection() const override { return getYCorrectionFromValue(m_pointer.y()); }
    QPointF pointerOnDrawingLayer() const override { return m_pointer; }
    void forceFocus() override { emit focusWanted(); }
    const ImageSourcePolicy &imageSources() const override { return m_policy; }

    // Joins board `boardId` on `connection`; disconnect() leaves it and clears every shape.
    void connectAs(rtmp::Connection *connection, const QString &boardId);
    void disconnect();

    // Switching creation off sets the tool "Select"; switching selection off
    // also shows the "Select" box and drops the selection.
    void setEnableCreation(bool on);
    void setEnableSelection(bool on);
    void setImageSources(const ImageSourcePolicy &policy) { m_policy = policy; }

    // Pointer and keys, in board coordinates.
    void pointerPress(const QPointF &p, bool shift = false);
    void pointerMove(const QPointF &p);
    void pointerRelease(const QPointF &p);
    void keyPress(int key, bool shift = false);
    void setShiftHeld(bool held);

    // Prints the drawn shapes (not the editors, the preview or the marquee)
    // as one page; false when the job did not start.
    bool printPage(IPagePrinter &printer);

    ConnectionManager &connectionManager() { return *m_connection; }
    ShapeController &shapeController() { return *m_shapeController; }
    SelectionManager &selectionManager() { return *m_selection; }
    StageManager &stageManager() { return *m_stage; }
    RuntimeLayer *runtime() const { return m_runtime; }
    QGraphicsScene &scene() { return m_scene; }
    QStackedWidget *toolBox() { return &m_toolBox; }
    BoardEventDispatcher &pageEvents() { return m_pageEvents; }

signals:
    void focusWanted();

private:
    void stopPolling();

    QGraphicsScene m_scene;
    RuntimeLayer *m_runtime;
    ToolManager m_tools;
    ToolController m_toolController;
    BoardEventDispatcher m_pageEvents;
    QStackedWidget m_toolBox;
    std::unique_ptr<ConnectionManager> m_connection;
    std::unique_ptr<ShapeController> m_shapeController;
    std::unique_ptr<StageManager> m_stage;
    std::unique_ptr<SelectionManager> m_selection;
    std::unique_ptr<ShapeManager> m_shapes;
    ImageSourcePolicy m_policy;
    QPointF m_pointer;
    bool m_creation = true;
    bool m_selecting = true;
    bool m_shift = false;
    quint64 m_poll = 0;
};

} // namespace meetingboard
