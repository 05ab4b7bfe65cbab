#pragma once
// Registers the standard meeting's participant screen and chat screen with
// the application's ViewRegistry (under their class names and under the
// view names "Users" and "Chat" that screen switching pushes), and makes the
// in-meeting menu the one the meeting screens' menu button opens. The entry
// point calls it before the application object starts.
namespace session::screens {
void registerScreens();
}
