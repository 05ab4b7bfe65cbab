#pragma once
// A shape's display node on the board's runtime layer: its own vector
// drawing, the child objects its tool puts on it (a text field, a stamp
// picture, a picture holder), back-references to its shape and tool, and the
// fields the tools keep between renderings.
#include "Graphics.h"

#include <QFont>
#include <QGraphicsItem>
#include <functional>
#include <limits>

namespace meetingboard {

class ImageHolder;
class RuntimeLayer;
class ShapeRef;
class StampPicture;
class TextField;
class WhiteboardTool;

class DisplayNode : public QGraphicsItem {
public:
    // Where a press on the node landed: on the node's own drawing (true) or
    // on a child that takes presses; and whether that child is a text field.
    using PressHandler = std::function<void(DisplayNode *node, bool onNodeItself, bool onTextField, bool shift)>;

    explicit DisplayNode(QGraphicsItem *parent = nullptr);
    ~DisplayNode() override;

    Graphics &graphics() { return m_graphics; }
    const Graphics &graphics() const { return m_graphics; }
    // Call after changing graphics(): repaints and refits the bounds.
    void graphicsChanged();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The node's drawing and its children, in its parent's coordinates, as
    // last measured (by graphicsChanged() and moves).
    QRectF contentRect() const { return m_content; }
    // Measures the content again and tells the runtime layer.
    void remeasure();

    void setPressHandler(PressHandler handler) { m_press = std::move(handler); }
    // An area that takes presses although the node draws nothing there (a
    // stamp's or a text box's box), in node coordinates.
    void setHitBox(const QRectF &box);
    QRectF hitBox() const { return m_hitBox; }

    ShapeRef *shape = nullptr;
    WhiteboardTool *tool = nullptr;

    // Freehand: the last captured point of the stroke being drawn.
    double _lx = std::numeric_limits<double>::infinity();
    double _ly = std::numeric_limits<double>::infinity();
    // Stamp: the picture shown and its index.
    StampPicture *__stamp = nullptr;
    int __stampIndex = -1;
    // Text: the field, its format and the field's last selection.
    TextField *__txt = nullptr;
    QFont __format;
    int _focs = 0;
    int _foce = 0;
    // Image: the picture holder.
    ImageHolder *__img = nullptr;

    // Runtime layer bookkeeping: the layer, the index held (or -1).
    RuntimeLayer *layer = nullptr;
    int layerIndex = -1;
    int wantedDepth = -1;
    enum class Place : quint8 { None, Indexed, Waiting, Top } place = Place::None;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Graphics m_graphics;
    QRectF m_bounds;
    QRectF m_hitBox;
    QRectF m_content;
    PressHandler m_press;
};

} // namespace meetingboard
