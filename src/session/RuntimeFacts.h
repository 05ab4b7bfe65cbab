#pragma once
// What the device and the installed application tell about themselves; sent
// in the connect object and read by the fallback order (iOS).
#include <QString>

namespace session {

struct RuntimeFacts {
    QString appName;
    QString appVersion;
    QString osDescription;
    QString runtimeName;
    QString runtimeVersion;
    bool isIOS = false;

    // The facts of this process, as the device layer reports them.
    static RuntimeFacts current();
};

} // namespace session
