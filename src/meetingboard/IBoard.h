#pragma once
// The board's services that its shape model, tools and option bars use. The
// board component implements it; tests give a small fixture.
#include "ImageSourcePolicy.h"

#include <QPointF>

namespace meetingboard {

class BoardEventDispatcher;
class IBoardConnection;
class IWhiteboardEditor;
class ISelectionManager;
class ShapeManager;
class IStageManager;
class ToolController;
class ToolManager;

class IBoard {
public:
    virtual ~IBoard() = default;
    virtual ToolManager *toolManager() = 0;
    virtual ToolController *toolController() = 0;
    virtual IBoardConnection *connection() = 0;
    virtual ISelectionManager *selection() = 0;
    virtual ShapeManager *shapeManager() = 0;
    virtual IStageManager *stage() = 0;
    // Where "shapeChange", "newShape" and "shapeDeleted" go (the shape controller).
    virtual BoardEventDispatcher *shapeEvents() = 0;

    virtual bool enableCreation() const = 0;
    virtual bool enableSelection() const = 0;
    // The amount that brings a coordinate back onto the board (whole numbers).
    virtual int getXCorrectionFromValue(double v) const = 0;
    virtual int getYCorrectionFromValue(double v) const = 0;
    // The same for the pointer's current position on the drawing layer.
    virtual int getXCorrection() const = 0;
    virtual int getYCorrection() const = 0;
    // The pointer's position on the drawing layer.
    virtual QPointF pointerOnDrawingLayer() const = 0;
    // The registered selection editor of that name, or null.
    virtual IWhiteboardEditor *getEditor(const QString &name) = 0;
    // The board's key table: true only while the key (a Qt key code) is held.
    virtual bool isKeyDown(int key) const = 0;
    // The board takes the keyboard focus back.
    virtual void forceFocus() = 0;
    // Which picture addresses the board may fetch.
    virtual const ImageSourcePolicy &imageSources() const = 0;
};

} // namespace meetingboard
