/*
 * Lets meeting board code run in a test with no server behind it. BoardFixture implements IBoard
 * by handing out its own members: the real tool registry, tool controller and shape manager, next
 * to three fakes that are public so a test can preset them and read back what they recorded. Data
 * goes in as slots through syncAll(), becomes shapes in the shape manager and, when the code under
 * test acts on them, comes out as entries in the recording lists. Each fixture has its own scene
 * and lists, so nothing carries over from one to the next.
 */
#pragma once
// A small board for tests, benchmarks and the fuzz target: the real shape
// model, tool registry, tools, stamp bar and the seven selection editors over
// a scene, with a recording connection, a selection that records what is asked of it and a stage of a
// fixed drawing area (800 by 600) whose drawn bounds are the runtime layer's.
#include "meetingboard/BoardEventDispatcher.h"
#include "meetingboard/IBoard.h"
#include "meetingboard/IBoardConnection.h"
#include "meetingboard/ISelectionManager.h"
#include "meetingboard/IStageManager.h"
#include "meetingboard/ShapeManager.h"
#include "meetingboard/ToolController.h"
#include "meetingboard/ToolManager.h"

#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <QStackedWidget>
#include <memory>

namespace meetingboard {

class RuntimeLayer;
class _menuBrideStamps;

class FakeConnection : public IBoardConnection {
public:
    // One save of a shape's properties. Entries keep the order of the calls, so a test can count
    // saves as well as compare them.
    struct Update {
        QString sID;
        QList<Value> records;
        // "3=40,5=2" from the records, for comparisons.
        QString text() const;
    };
    // The shape is a raw pointer and does not keep the shape alive, so follow it only while the
    // shape still exists.
    struct Registration {
        QString slot;
        Value value;
        ShapeRef *shape;
    };
    // Saves go to `updates` and not to `calls`, so a test that expects an exact list of `calls` is
    // not disturbed by property changes.
    void updateShape(const QString &sID, const QList<Value> &records) override { updates.append({sID, records}); }
    void registerIgnorableSync(const QString &slot, const Value &value, ShapeRef *shape) override
    {
        registrations.append({slot, value, shape});
    }
    bool isConnected() const override { return connected; }
    // Each call is logged as one line: "p 3 x=10,y=20,...", "d s1", "bd s1,s2",
    // "bm s1,s2 10 0", "r s1", "br s1,s2", "ps" (the items in `pastes`).
    bool createShape(const QString &toolId, const PropertyBag &bag) override;
    void deleteShape(const ShapePtr &shape) override;
    void deleteShapes(const QList<ShapePtr> &shapes) override;
    void batchDrag(const QStringList &sIDs, double dx, double dy) override;
    void bringToFront(const ShapePtr &shape) override;
    bool bringManyToFront(const QList<ShapePtr> &shapes) override;
    bool paste(const QList<Value> &items) override;

    QList<Update> updates;
    QList<Registration> registrations;
    QStringList calls;
    QList<QList<Value>> pastes;
    // Set this to false to test code while offline, for instance that a paste then sends nothing
    // and keeps the clipboard.
    bool connected = true;
};

class FakeSelection : public ISelectionManager {
public:
    QList<ShapePtr> selectedShapes() const override { return selected; }
    bool isSelected(const ShapeRef *shape) const override;
    bool areShapesSameType() const override;
    bool isDragging() const override { return dragging; }
    void refocus() override { log << QStringLiteral("refocus"); }
    void focusSingleShape(const ShapePtr &shape) override;
    void focusMultiple(const QList<ShapePtr> &shapes) override;
    void addShapeToFocus(const ShapePtr &shape) override;
    void startSingleDrag(const ShapePtr &shape) override { log << QStringLiteral("drag ") + idOf(shape); }
    // Only the call is logged. `dragging` keeps its value, so a test that needs it to change must
    // set it.
    void releaseDrag() override { log << QStringLiteral("release"); }
    void handleMouseMove(const QPointF &) override { log << QStringLiteral("move"); }
    void disposeEditor() override;
    // Unlike the drag calls this one also changes `selected`, so code that asks for the selection
    // afterwards gets the shorter list.
    void removeShapeFromFocus(const ShapePtr &shape) override
    {
        selected.removeAll(shape);
        log << QStringLiteral("unfocus ") + idOf(shape);
    }

    static QString idOf(const ShapePtr &shape);
    // A test may fill this list directly. That adds no line to `log` and sends no selection event,
    // so listeners have to be told separately.
    QList<ShapePtr> selected;
    bool dragging = false;
    QStringList log;
    ToolManager *tools = nullptr;
};

class FakeStage : public IStageManager {
public:
    QRectF drawingLayerBounds() const override;
    // The requested size is kept apart from areaW and areaH, so a layout call does not change what
    // getWidth() and getHeight() return.
    void setDrawingLayerSize(double w, double h) override { layoutSize = {w, h}; }
    void resizeBase(double w, double h) override;
    double lastBaseWidth() const override { return lastW; }
    double lastBaseHeight() const override { return lastH; }
    double getWidth() const override { return areaW; }
    double getHeight() const override { return areaH; }
    void onResize() override { ++resizes; }
    void onMouseDown() override { ++presses; }
    void setTool(const QString &name) override { tool = name; }

    RuntimeLayer *runtime = nullptr;
    double areaW = 800, areaH = 600;
    // Starts equal to the area, so the base size is 800 by 600 until something changes it.
    double lastW = 800, lastH = 600;
    QSizeF layoutSize;
    int resizeBaseCalls = 0;
    int resizes = 0;
    int presses = 0;
    QString tool;
};

class BoardFixture : public IBoard {
public:
    // With `withStampBar`, the option stack holds the boxes "Select" and
    // "Stamp" (with the stamp bar); without, there is no stack.
    explicit BoardFixture(bool withStampBar = true);
    ~BoardFixture() override;

    ToolManager *toolManager() override { return &m_tools; }
    ToolController *toolController() override { return &m_controller; }
    IBoardConnection *connection() override { return &connectionFake; }
    ISelectionManager *selection() override { return &selectionFake; }
    ShapeManager *shapeManager() override { return m_shapes.get(); }
    IStageManager *stage() override { return &stageFake; }
    BoardEventDispatcher *shapeEvents() override { return &events; }
    bool enableCreation() const override { return creation; }
    bool enableSelection() const override { return selecting; }
    // The four corrections share correction() and read the stage's area at the time of the call,
    // so a test that changes areaW or areaH changes their limits too.
    int getXCorrectionFromValue(double v) const override { return correction(v, stageFake.areaW); }
    int getYCorrectionFromValue(double v) const override { return correction(v, stageFake.areaH); }
    int getXCorrection() const override { return correction(pointer.x(), stageFake.areaW); }
    int getYCorrection() const override { return correction(pointer.y(), stageFake.areaH); }
    QPointF pointerOnDrawingLayer() const override { return pointer; }
    // An unknown name gives null, because QHash::value() returns a default value for a missing
    // key.
    IWhiteboardEditor *getEditor(const QString &name) override { return m_editors.value(name); }
    bool isKeyDown(int key) const override { return keysDown.contains(key); }
    void forceFocus() override { ++focusTaken; }
    const ImageSourcePolicy &imageSources() const override { return policy; }

    ShapeManager &shapes() { return *m_shapes; }
    RuntimeLayer *runtime() const { return m_runtime; }
    QGraphicsScene &scene() { return m_scene; }
    _menuBrideStamps *stampBar() const { return m_stampBar; }
    QStackedWidget *menuStack() const { return m_stack.get(); }
    QGraphicsItem *editorArea() const { return m_editor; }

    // Feeds slots as one sync notification (then updateAfterSync).
    void syncAll(const QList<std::pair<QString, Value>> &slotValues);

    FakeConnection connectionFake;
    FakeSelection selectionFake;
    FakeStage stageFake;
    BoardEventDispatcher events;
    bool creation = true;
    bool selecting = true;
    // False means a scrolling board, where a paste may land beyond the right edge; true means a
    // fixed one, where it is pulled back inside.
    bool fixedMode = false;
    QPointF pointer;
    // isKeyDown() asks this set and not the keyboard, so a test inserts and removes the held keys
    // itself.
    QSet<int> keysDown;
    int focusTaken = 0;
    ImageSourcePolicy policy;

private:
    int correction(double v, double size) const;

    // Members are destroyed in reverse order of declaration, so the scene, first of the private
    // ones, outlives the shape manager and the option stack. Keep it first.
    QGraphicsScene m_scene;
    RuntimeLayer *m_runtime;
    QGraphicsItem *m_editor;
    QHash<QString, IWhiteboardEditor *> m_editors;
    ToolManager m_tools;
    ToolController m_controller;
    std::unique_ptr<ShapeManager> m_shapes;
    std::unique_ptr<QStackedWidget> m_stack;
    // Stays null when the fixture is built without the option stack, so check it before use in
    // such a test.
    _menuBrideStamps *m_stampBar = nullptr;
};

} // namespace meetingboard
