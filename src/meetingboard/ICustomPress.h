#pragma once
// A tool that handles the pointer itself while a new shape is drawn.
namespace meetingboard {

class ShapeRef;

class ICustomPress {
public:
    virtual ~ICustomPress() = default;
    // The release; false abandons the new shape (nothing is sent).
    virtual bool onMouseUp(ShapeRef *shape) = 0;
    virtual void onMouseMove(ShapeRef *shape) = 0;
    // A new shape starts; false abandons it at once.
    virtual bool onMouseDown(ShapeRef *shape) = 0;
};

} // namespace meetingboard
