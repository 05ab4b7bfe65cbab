/*
 * Forwards share requests to a share sheet held by reference, which must outlive this object.
 */
#include "ShareManager.h"

#include "device/ShareSheet.h"

#include <QApplication>

namespace shell {

ShareManager::ShareManager(QObject *, dev::ShareSheet *sheet, QObject *parent)
    : QObject(parent), m_sheet(sheet ? *sheet : dev::ShareSheet::instance())
{
}

bool ShareManager::isSupported() const
{
    return m_sheet.isSupported();
}

void ShareManager::shareFile(const QString &path, const QString &title, const QString &type, const QRect &)
{
    // activeWindow() is looked up at each call and is null while none of the application's windows
    // is active.
    if (const auto s = m_sheet.share(path, title, type, QApplication::activeWindow()); !s)
        qWarning("%s", qPrintable(s.error()));
}

} // namespace shell
