// The standard meeting's file-share screens, registered with the screen stack.
#include "FileBrowser.h"
#include "FileViewer.h"
#include "ui/ViewRegistry.h"

namespace exhibits {

void registerFileShareScreens()
{
    ui::registerView<FileBrowser>(QString::fromLatin1(FileBrowser::kClassName));
    ui::registerView<FileViewer>(QString::fromLatin1(FileViewer::kClassName));
}

} // namespace exhibits
