#pragma once
// Registers the whiteboard screen under its class name and under the view
// name "WhiteboardView" that screen switching pushes.
namespace meetingboard {
void registerScreens();
}
