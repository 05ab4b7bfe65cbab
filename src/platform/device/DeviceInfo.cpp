/*
 * Answers from Qt's application and system queries, with a fixed name when the application has
 * none set.
 */
#include "device/DeviceInfo.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace dev {

QString DeviceInfo::appName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tellarion") : name;
}

QString DeviceInfo::appVersion()
{
    return QCoreApplication::applicationVersion();
}

QString DeviceInfo::osDescription()
{
    return QSysInfo::prettyProductName();
}

QString DeviceInfo::runtimeName()
{
    return QStringLiteral("Qt");
}

QString DeviceInfo::runtimeVersion()
{
    // qVersion() reports the Qt library loaded at run time, not the one compiled against.
    return QString::fromLatin1(qVersion());
}

} // namespace dev
