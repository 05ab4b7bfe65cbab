#pragma once
// The board's drawing surface: the runtime area (synced shapes), the user
// area (the preview of the shape being created), the editor area and the
// marquee, all in one scene in board coordinates. A press on the empty board
// starts a new shape with a live preview or, with "Select", a marquee; the
// pointer is polled between a press and the release; Delete and the arrow
// keys act on the selection. The content size is at least the visible size.
#include "IStageManager.h"
#include "PropertyBag.h"

#include <QGraphicsRectItem>
#include <QPointF>
#include <functional>
#include <memory>

class QGraphicsScene;

namespace meetingboard {

class ConnectionManager;
class DisplayNode;
class IBoard;
class RuntimeLayer;
class SelectionManager;
class ShapeRef;

class StageManager : public IStageManager {
public:
    StageManager(IBoard *board, QGraphicsScene *scene, RuntimeLayer *runtime);
    ~StageManager() override;

    void setServices(ConnectionManager *connection, SelectionManager *selection);
    void setVisibleSize(double width, double height) { m_areaW = width; m_areaH = height; }
    // In the scale mode content larger than the drawing area is shown scaled
    // down to fit (never up); `scaleChanged` tells the view.
    void setScaleMode(bool scale) { m_scale = scale; }
    std::function<void(double)> scaleChanged;
    double contentScale() const { return m_contentScale; }

    QRectF drawingLayerBounds() const override;
    void setDrawingLayerSize(double, double) override {}
    void resizeBase(double width, double height) override;
    double lastBaseWidth() const override { return m_lastW; }
    double lastBaseHeight() const override { return m_lastH; }
    double getWidth() const override { return m_areaW; }
    double getHeight() const override { return m_areaH; }
    void onResize() override;
    void onMouseDown() override;
    void setTool(const QString &) override {}

    // The pointer poll, the release and a key press (Qt key code).
    void onSimulateMouse();
    void onMouseUp();
    void onKeyDown(int key);
    void deleteSelection();

    QGraphicsItem *editorArea() const { return m_editorArea; }
    QGraphicsRectItem *marquee() const { return m_marquee; }
    bool isCreating() const { return m_inMove; }

private:
    void moveStep(const QPointF &p);
    void dropPreview();

    IBoard *m_board;
    QGraphicsScene *m_scene;
    RuntimeLayer *m_runtime;
    ConnectionManager *m_connection = nullptr;
    SelectionManager *m_selection = nullptr;
    QGraphicsRectItem *m_background;
    QGraphicsItem *m_userArea;
    QGraphicsItem *m_editorArea;
    QGraphicsRectItem *m_marquee;
    DisplayNode *m_current = nullptr;
    std::shared_ptr<ShapeRef> m_currentShape;
    PropertyBag m_bag;
    bool m_inMove = false;
    QPointF m_last;
    double m_lastW = 0, m_lastH = 0;
    double m_areaW = 800, m_areaH = 600;
    bool m_scale = false;
    double m_contentScale = 1;
};

} // namespace meetingboard
