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
#include <QHash>
#include <QObject>
#include <QSet>
#include <QPointF>
#include <QStackedWidget>
#include <memory>

namespace rtmp {
class Connection;
}

namespace meetingboard {

class ConnectionManager;
class ContextMenuController;
class IPagePrinter;
class IWhiteboardEditor;
class KeyController;
class PageController;
class ShapeController;
class RuntimeLayer;
class SelectionManager;
class StageManager;

class WhiteboardManager : public QObject, public IBoard {
    Q_OBJECT
public:
    static inline const QString version = QStringLiteral("1.0.0");
    // Scrolling grows the board right and down; scale shrinks the content to
    // fit the drawing area; fixed keeps every shape inside the drawing area.
    static inline const QString DRAW_MODE_SCROLLING = QStringLiteral("DRAW_MODE_SCROLLING");
    static inline const QString DRAW_MODE_SCALE = QStringLiteral("DRAW_MODE_SCALE");
    static inline const QString DRAW_MODE_FIXED = QStringLiteral("DRAW_MODE_FIXED");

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
    IWhiteboardEditor *getEditor(const QString &name) override { return m_editors.value(name); }
    bool isKeyDown(int key) const override { return m_keysDown.contains(key); }
    void forceFocus() override
    {
        m_focused = true;
        emit focusWanted();
    }
    const ImageSourcePolicy &imageSources() const override { return m_policy; }

    // Joins board `boardId` on `connection`; disconnect() leaves it and clears every shape.
    void connectAs(rtmp::Connection *connection, const QString &boardId);
    void disconnect();

    // Switching creation off sets the tool "Select"; switching selection off
    // also shows the "Select" box and drops the selection.
    void setEnableCreation(bool on);
    void setEnableSelection(bool on);
    void setImageSources(const ImageSourcePolicy &policy) { m_policy = policy; }

    // Stores the editor under its name (a hidden child of the editor area).
    void registerEditor(IWhiteboardEditor *editor);

    // Pointer and keys, in board coordinates. A press on the board gives it
    // the focus; keys reach the stage (Delete, arrows) only while it has it.
    void pointerPress(const QPointF &p, bool shift = false);
    void pointerMove(const QPointF &p);
    void pointerRelease(const QPointF &p);
    void keyPress(int key, bool shift = false);
    void keyRelease(int key);
    void setShiftHeld(bool held);
    void setFocused(bool focused) { m_focused = focused; }
    bool isFocused() const { return m_focused; }

    QString drawMode() const { return m_drawMode; }
    // An unknown mode is ignored.
    void setDrawMode(const QString &mode);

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
    BoardEventDispatcher &pageEvents();
    PageController &pageController() { return *m_pageController; }
    KeyController &keyController() { return *m_keyController; }
    // Made on first use, then kept.
    ContextMenuController &contextMenuController();

signals:
    void focusWanted();
    // The drawing area shows scroll bars only in the scrolling mode.
    void drawModeChanged(const QString &mode);

private:
    void stopPolling();

    QGraphicsScene m_scene;
    RuntimeLayer *m_runtime;
    ToolManager m_tools;
    ToolController m_toolController;
    QStackedWidget m_toolBox;
    std::unique_ptr<ConnectionManager> m_connection;
    std::unique_ptr<ShapeController> m_shapeController;
    std::unique_ptr<PageController> m_pageController;
    std::unique_ptr<KeyController> m_keyController;
    std::unique_ptr<ContextMenuController> m_contextMenu;
    QHash<QString, IWhiteboardEditor *> m_editors;
    QSet<int> m_keysDown;
    QString m_drawMode = DRAW_MODE_SCROLLING;
    bool m_focused = false;
    std::unique_ptr<StageManager> m_stage;
    std::unique_ptr<SelectionManager> m_selection;
    std::unique_ptr<ShapeManager> m_shapes;
    ImageSourcePolicy m_policy;
    QPointF m_pointer;
    bool m_creation = true;
    bool m_selecting = true;
    quint64 m_poll = 0;
};

} // namespace meetingboard
