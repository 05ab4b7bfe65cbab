#pragma once
// Registers the entry subsystem with the application: the first screen
// "Welcome", the join splash "MeetingAutoJoin", and the deposition joiner as
// the application's link join (rapidJoin). Called once at start, before the
// application object starts.
namespace entry {
void registerScreens();
}
