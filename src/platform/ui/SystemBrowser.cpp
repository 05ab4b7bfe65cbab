/*
 * Checks an address with isAllowed() before handing it to the desktop, and logs those it refuses.
 */
#include "SystemBrowser.h"

#include <QDebug>
#include <QDesktopServices>

namespace ui {

bool SystemBrowser::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool SystemBrowser::open(const QUrl &url)
{
    if (!isAllowed(url)) {
        qWarning().noquote() << "SystemBrowser: refusing to open" << url.toDisplayString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace ui
