#pragma once
// Facts about the installed application, the operating system and the runtime
// that the app reports to servers and shows to the user. The desktop build is
// never iOS, so callers follow their non-iOS branches.
#include <QString>

namespace dev {

class DeviceInfo {
public:
    // The application's name and version number as the build declares them
    // (QCoreApplication's, which the entry point sets from the project).
    static QString appName();
    static QString appVersion();
    // A one-line description of the operating system, e.g. "Debian GNU/Linux 12 (bookworm)".
    static QString osDescription();
    // The runtime the app runs on and its version ("Qt", "6.4.2").
    static QString runtimeName();
    static QString runtimeVersion();
    static bool isIOS() { return false; }
};

} // namespace dev
