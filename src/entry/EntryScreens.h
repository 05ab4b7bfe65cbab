#pragma once
// Registers the entry subsystem with the application: the first screen
// "Welcome", the join splash "MeetingAutoJoin", the standard meeting's lookup,
// list and join form ("MeetingLoading", "MeetingList", "MeetingJoin"), and
// the deposition joiner as the application's link join (rapidJoin). Called
// once at start, before the application object starts.
namespace entry {
void registerScreens();
}
