#pragma once
// What the shape model and the tools ask of the board's stage manager, which
// owns the drawing layer and its areas.
#include <QRectF>
#include <QString>

namespace meetingboard {

class IStageManager {
public:
    virtual ~IStageManager() = default;
    // The drawn bounds of the drawing layer in its own coordinates.
    virtual QRectF drawingLayerBounds() const = 0;
    virtual void setDrawingLayerSize(double width, double height) = 0;
    // Applies a content size (never below the drawing area's own size).
    virtual void resizeBase(double width, double height) = 0;
    virtual double lastBaseWidth() const = 0;
    virtual double lastBaseHeight() const = 0;
    // The drawing area's size.
    virtual double getWidth() const = 0;
    virtual double getHeight() const = 0;
    // Refits the drawing area to the content.
    virtual void onResize() = 0;
    // A press that starts a new shape.
    virtual void onMouseDown() = 0;
    virtual void setTool(const QString &name) = 0;
};

} // namespace meetingboard
