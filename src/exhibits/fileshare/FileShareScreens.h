#pragma once
// Registers "FileBrowser" and "FileViewer" with the screen stack (once at start).
namespace exhibits {
void registerFileShareScreens();
}
