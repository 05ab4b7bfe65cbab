#pragma once
// Registers the board's eleven tools in their fixed order: the position is
// the tool id on the wire (0 "Select" .. 10 "Image").
namespace meetingboard {

class ToolManager;

void registerBoardTools(ToolManager &tools);

} // namespace meetingboard
