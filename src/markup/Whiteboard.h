#pragma once
// The markup canvas: the controller of the exhibit markup whiteboard. It is
// handed the stage and one container, the drawing area, and fills the area
// with the page's background picture and the markup shapes. It keeps the
// shapes by id, the active tool and every tool's settings, and the current
// selection, and announces what happens through a dispatcher of its own.
//
// Whiteboard.cpp            construction, events, tools and settings, getters
// WhiteboardShapes.cpp      creating, updating, selecting, deleting, z-order
// WhiteboardBackground.cpp  the background picture, its rotation, borders, snapshot
// WhiteboardPointer.cpp     pointer and key gestures: draw, tap, move, resize, band, Delete
#include "ShapeProps.h"
#include "ShapeRegistry.h"
#include "events/EventDispatcher.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace markup {

class DisplayObject;
class ImageNode;
class ResizeBorder;
class SelectTool;
class ShapeContextMenu;
class ShapeEvent;
class Stage;

class Whiteboard {
public:
    static inline const QString NO_TOOL = QStringLiteral("no_tool");
    static inline const QString SELECT = QStringLiteral("select");
    static inline const QString LINE = QStringLiteral("line");
    static inline const QString RECTANGLE = QStringLiteral("rect");
    static inline const QString CIRCLE = QStringLiteral("circle");
    static inline const QString TRIANGLE = QStringLiteral("tri");
    static inline const QString POLYGON = QStringLiteral("poly");
    static inline const QString WEDGE = QStringLiteral("wedge");
    static inline const QString PENCIL = QStringLiteral("pencil");
    static inline const QString TEXT = QStringLiteral("text");
    static inline const QString STAMP = QStringLiteral("stamp");
    static inline const QString EXHIBIT_STAMP = QStringLiteral("exhibitStamp");

    static inline const QString SELECTED_TOOL_READY = QStringLiteral("selected_tool_ready");
    static inline const QString SHAPE_SELECTED = QStringLiteral("shape_selected");
    static inline const QString BACKGROUND_ADDED = QStringLiteral("background_added");
    static inline const QString BACKGROUND_REMOVED = QStringLiteral("background_removed");
    static inline const QString BACKGROUND_ROTATED = QStringLiteral("backgroundRotated");
    static inline const QString SNAPSHOT_READY = QStringLiteral("snapshot_ready");
    static inline const QString EDIT_EXHIBIT_STAMP = QStringLiteral("edit_exhibit_stamp");

    static const QStringList &tools();
    static const QStringList &shapes();
    static const QStringList &availableOptions();

    // The snapshot's resolution, and the screen resolution it is scaled from.
    static constexpr double SNAPSHOT_DPI = 300;
    static constexpr double SCREEN_DPI = 96;
    // The longest side a snapshot may have in pixels; a larger area is
    // captured at a lower resolution, which the picture's header then states.
    static constexpr int MAX_SNAPSHOT_SIDE = 12000;

    struct Snapshot {
        QByteArray png;
        QSize size;
        double dpi = 0;
    };

    Whiteboard(Stage *stage, std::shared_ptr<DisplayObject> drawingArea, bool fixedDrawArea = true);
    ~Whiteboard();
    Whiteboard(const Whiteboard &) = delete;
    Whiteboard &operator=(const Whiteboard &) = delete;

    // Event dispatcher (forwarded to the canvas's own).
    EventDispatcher::ListenerId addEventListener(const QString &type, EventDispatcher::Listener listener,
                                                 bool capture = false, int priority = 0,
                                                 const QObject *context = nullptr);
    void removeEventListener(const QString &type, EventDispatcher::ListenerId id, bool capture = false);
    bool dispatchEvent(MarkupEvent &event);
    bool hasEventListener(const QString &type) const;
    bool willTrigger(const QString &type) const;

    // Getters.
    QString selectedTool() const { return m_activeTool; }
    QVariantMap selectedToolProperties();
    QString selectedShapeID() const { return m_selection; }
    QString selectedShapeClass() const;
    ToolBase *selectedShape() const;
    std::optional<QVariantMap> selectedShapeProperties() const;
    bool multipleShapesSelected() const { return m_selection.contains(QLatin1Char(',')); }
    bool isDrawing() const { return m_drawing; }
    bool isResizing() const { return m_resizing; }
    bool isDragging() const { return m_dragging; }
    bool hasBackgroundImage() const;
    double backgroundImageWidth() const;
    double backgroundImageHeight() const;
    double backgroundImageWidthRotated() const;
    double backgroundImageHeightRotated() const;
    QString backgroundImageURL() const { return m_backgroundUrl; }
    double backgroundRotation() const;
    void setBackgroundRotation(double degrees);
    bool fixedDrawingArea() const { return m_fixedDrawArea; }
    void setFixedDrawingArea(bool fixed) { m_fixedDrawArea = fixed; }
    QPointF stageMouseLoc() const;
    QPointF drawingAreaMouseLoc() const;
    double drawingAreaMouseX() const { return drawingAreaMouseLoc().x(); }
    double drawingAreaMouseY() const { return drawingAreaMouseLoc().y(); }
    void setResizeNodeWidth(int px);
    void setResizeNodeHeight(int px);
    void setResizeNodeThickness(int px);
    void setResizeNodeColor(uint32_t rgb);
    void setResizeNodeFillColor(uint32_t rgb);

    // Tools.
    void setTool(const QString &name);
    // The control's "selected" property (or a checkable button's "checked")
    // is the only thing the canvas writes on it.
    void registerButton(const QString &name, QObject *control);
    bool hasRegisteredTool(const QString &name) const;
    QVariantMap getToolSettings(const QString &tool);
    // The stored settings of a shape tool themselves, so that changes persist
    // (a drawing adds its className and anchor); none for other names.
    QVariantMap *toolSettingsRecord(const QString &tool) { return m_props.settings(tool); }
    // Applies to the selected shapes of the tool's class only the keys the
    // user changed: those that differ from what the bar showed before (the
    // record it sent last, the one shape it was filled from, or the tool's
    // settings after a tool change). An exhibit stamp's name, witness and
    // date reach only the stamp the bar was filled from.
    void updateToolSettings(const QString &tool, const QVariantMap &settings);
    void updateToolProperty(const QString &tool, const QString &key, const QVariant &value);

    // Shapes.
    std::optional<QString> createShape(QVariantMap &record);
    std::optional<QString> createShape(const QVariantMap &record);
    bool doesShapeExist(const QString &id) const { return m_shapes.count(id) != 0; }
    ToolBase *shape(const QString &id) const;
    std::optional<QVariantMap> getShapePropertiesByID(const QString &id) const;
    std::optional<QVariantList> getShapePropertiesArrayByID(const QString &id) const;
    void updateShapePropertiesByID(const QString &id, const QVariantMap &record, bool notify = true);
    void flipShapeByID(const QString &id, const QString &direction = QStringLiteral("vertical"),
                       bool notify = true);
    void selectShapeByID(const QString &ids);
    void deleteShapeByID(const QString &id, bool notify = true);
    void deleteSelectedShape(bool notify = true);
    void deleteAllShapes(bool notify = true);
    ToolBase *getShapeUnderPoint(const QPointF &stagePoint) const;
    QString getShapeSVGTagByID(const QString &id) const;
    QString getShapeCanvasScriptByID(const QString &id) const;
    static QString getShapeSVGTagFromProps(const QVariantMap &record);
    static QString getShapeCanvasScriptFromProps(const QVariantMap &record,
                                                 const QString &contextName = QStringLiteral("ctx"));
    int shapeCount() const { return int(m_shapes.size()); }

    // Z-order.
    int getShapeIndex(const QString &id) const;
    QStringList getAllShapeIndices() const;
    void updateShapeIndex(const QString &id, int index);
    void bringShapeToFront(const QString &ids, bool notify = true);

    // Background.
    void setBackgroundImage(const QImage &image, const QString &url = {}, bool notify = true);
    void removeBackgroundImage(bool notify = true);
    void dispatchBackgroundAddedEvent();
    ImageNode *backgroundImage() const { return m_background.get(); }

    // Borders.
    void clearAllShapeBorders(bool includeMultiBorder = false, bool cache = false);
    void restoreCachedShapeBorders();
    ResizeBorder *multiShapeBorder() const { return m_multiBorder.get(); }

    Snapshot getSnapshot();
    // A new context menu (with a new, empty clipboard) on every call; the
    // canvas keeps the last one.
    ShapeContextMenu *getContextMenu();
    void removeInternalListeners();

    DisplayObject *drawingArea() const { return m_area.get(); }
    SelectTool *selectTool() const { return m_selectTool.get(); }

    // The handle of the running resize ("center" for a move by a centre
    // handle), "" between gestures.
    QString resizeType() const { return m_resizeType; }

private:
    // Pointer and key gestures (WhiteboardPointer.cpp).
    void listenToPointer();
    void stopListeningToPointer();
    void resetTrackers();
    void onDrawAreaMouseDown();
    void onDrawAreaEnterFrame();
    void onStageMouseUp();
    void keyDownHandler(int key);
    void onShapeBeginResize(ShapeEvent &event);
    void onShapeBeginMove(ShapeEvent &event);
    void beginShapeDrag(const QString &ids);
    void followDrag();
    void endShapeDrag();
    void requestLayout();
    QPointF clampedAreaPointer() const;
    QVariantMap resizeChange(const QPointF &p, ToolBase &s) const;
    void clampToMinimum(QVariantMap &change, const ToolBase &s) const;

    void deleteShape(const QString &id, bool notify);
    void takeOutOfArea(const QStringList &ids);
    QList<ToolBase *> registeredIn(const QString &ids) const;
    void dispatchPlain(const QString &type);
    void dispatchShapeEvent(const QString &type, const QString &ids);
    void relay(MarkupEvent &event);
    void hideShapesOffCanvas();
    void centreBackground();

    // The drawing area's children, through one place.
    void addDrawingAreaChild(const std::shared_ptr<DisplayObject> &child);
    void addDrawingAreaChildAt(const std::shared_ptr<DisplayObject> &child, int index);
    void removeDrawingAreaChild(DisplayObject *child);
    void setDrawingAreaChildIndex(DisplayObject *child, int index);
    int getDrawingAreaChildIndex(const DisplayObject *child) const;

    Stage *m_stage;
    std::shared_ptr<DisplayObject> m_area;
    std::shared_ptr<ImageNode> m_background;
    QString m_backgroundUrl;
    ShapeRegistry m_shapes;
    std::shared_ptr<SelectTool> m_selectTool;
    ShapeProps m_props;
    // Per tool, what its settings bar shows as far as the canvas knows.
    QHash<QString, QVariantMap> m_barShows;
    // Per tool, the one shape its bar was last filled from ("" after a tool change).
    QHash<QString, QString> m_barSource;
    QHash<QString, QPointer<QObject>> m_buttons;
    std::shared_ptr<ResizeBorder> m_multiBorder;
    QString m_activeTool;
    QString m_selection;
    bool m_drawing = false;
    bool m_resizing = false;
    bool m_dragging = false;
    bool m_fixedDrawArea = true;
    QString m_resizeType;
    QPointF m_mouseDown;
    QPointF m_baseShape;
    QSizeF m_baseSize;
    std::map<QString, QPointF> m_baseShapeCoords;
    // The running drag: the object that follows the pointer, the pointer's
    // offset within it, and the range its position is held in.
    std::weak_ptr<DisplayObject> m_dragObject;
    QPointF m_dragOffset;
    QRectF m_dragBounds;
    std::vector<std::pair<EventDispatcher *, std::pair<QString, EventDispatcher::ListenerId>>> m_pointerListeners;
    std::optional<QStringList> m_borderCache;
    EventDispatcher m_dispatcher;
    EventDispatcher::ListenerId m_selectListener = 0;
    EventDispatcher::ListenerId m_multiBorderListener = 0;
    // The canvas's listeners on each shape ("ShapeMove", "ShapeResize").
    std::map<QString, std::pair<EventDispatcher::ListenerId, EventDispatcher::ListenerId>> m_shapeListeners;
    // The canvas's listener on each shape's text edits ("change").
    std::map<QString, EventDispatcher::ListenerId> m_changeListeners;
    bool m_listening = true;
    std::unique_ptr<ShapeContextMenu> m_contextMenu;
};

} // namespace markup
