/*
 * Creates one object of each board tool and hands it to the ToolManager through a unique_ptr,
 * which passes on the ownership.
 */
#include "BoardTools.h"

#include "Circle.h"
#include "Freehand.h"
#include "Image.h"
#include "Line.h"
#include "Polygon.h"
#include "Rectangle.h"
#include "Select.h"
#include "Stamp.h"
#include "Text.h"
#include "Triangle.h"
#include "Wedge.h"

#include "meetingboard/ToolManager.h"

namespace meetingboard {

void registerBoardTools(ToolManager &tools)
{
    // A new tool belongs after the last call: one put in before Text, now 7, would make Text 8 and
    // shift the later ids too.
    tools.registerTool(std::make_unique<Select>());
    tools.registerTool(std::make_unique<Line>());
    tools.registerTool(std::make_unique<Rectangle>());
    tools.registerTool(std::make_unique<Circle>());
    tools.registerTool(std::make_unique<Triangle>());
    tools.registerTool(std::make_unique<Polygon>());
    tools.registerTool(std::make_unique<Freehand>());
    tools.registerTool(std::make_unique<Text>());
    tools.registerTool(std::make_unique<Stamp>());
    tools.registerTool(std::make_unique<Wedge>());
    tools.registerTool(std::make_unique<Image>());
}

} // namespace meetingboard
