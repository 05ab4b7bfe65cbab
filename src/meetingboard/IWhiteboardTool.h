#pragma once
// The operations every board tool offers, in the order the registry and the
// stage manager use them.
#include <QString>

namespace meetingboard {

class DisplayNode;
class IBoard;
class PropertyBag;

class IWhiteboardTool {
public:
    virtual ~IWhiteboardTool() = default;
    // Once, at registration, after the tool got its id.
    virtual void init(IBoard *board) = 0;
    virtual QString getName() const = 0;
    // Prepares a new node; `preview` is true for the local drawing preview.
    virtual void initShape(DisplayNode *node, PropertyBag &bag, bool preview) = 0;
    virtual void onSelect() = 0;
    virtual void onDeselect() = 0;
    // Clears the node's drawing and renders it again from the bag.
    virtual void drawShape(DisplayNode *node, PropertyBag &bag) = 0;
};

} // namespace meetingboard
