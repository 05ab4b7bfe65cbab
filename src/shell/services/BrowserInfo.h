#pragma once
// A one-line description of the client, sent to the court reporter's stream
// host with the client information. The installed app always reports its
// fixed client-kind text; a build hosted in a web page would describe the
// page's browser from its user-agent text (describeUserAgent).
#include <QString>

namespace shell {

class BrowserInfo {
public:
    static inline const QString kInstalledApp = QStringLiteral("Tellarion Desktop App");
    static inline const QString kUnknownBrowser = QStringLiteral("Unknown Browser");

    // All three are computed anew on every read.
    static QString details();
    static QString type();
    static QString version();

    // The browser name and version of a user-agent text ("Chrome 120.0.1"),
    // or "Unknown Browser".
    static QString describeUserAgent(const QString &userAgent);
    // A browser description's name (before its first blank) and version
    // (the word after it); a text without a blank gives itself for both.
    static QString typeOf(const QString &description);
    static QString versionOf(const QString &description);

private:
    // Whether the client runs inside a browser page that it can ask for its
    // user agent; never on the desktop.
    static bool inBrowserPage() { return false; }
    static QString hostUserAgent() { return {}; }
};

} // namespace shell
