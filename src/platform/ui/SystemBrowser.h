#pragma once
// Opens a web address in the desktop's browser (its default handler for the
// scheme). Only "http" and "https" addresses are handed on: an address taken
// from a server or a link can never make the desktop open a local file or
// start another program.
#include <QUrl>

namespace ui {

class SystemBrowser {
public:
    // False when the address is refused or the desktop could not open it.
    static bool open(const QUrl &url);
    static bool isAllowed(const QUrl &url);
};

} // namespace ui
