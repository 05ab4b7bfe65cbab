#pragma once
// The in-meeting menu's rules, without widgets: which screens the meeting
// offers now (in menu order, "Exit" last), which entry starts out selected
// for the screen that opened the menu, and what choosing an entry does.
#include <QString>
#include <QStringList>

class FMSEndpoint;

namespace kv3::views {

// What the menu depends on, read from the endpoint.
struct NavigationOptions {
    bool canUserList = false;
    bool canChat = false;
    bool vtl = false;
    bool wvp = false;
    bool whiteboard = false;

    static NavigationOptions of(const FMSEndpoint &endpoint);
};

class NavigationEntries {
public:
    static inline const QString WEBCAMS = QStringLiteral("Webcams");
    static inline const QString USERS = QStringLiteral("Users");
    static inline const QString CHAT = QStringLiteral("Chat");
    static inline const QString VISTREL = QStringLiteral("Vistrel");
    static inline const QString WEB_VIDEO_PLAYER = QStringLiteral("Web Video Player");
    static inline const QString WHITEBOARD = QStringLiteral("Whiteboard");
    static inline const QString EXIT = QStringLiteral("Exit");

    // The entries offered, in menu order.
    static QStringList build(const NavigationOptions &options);
    // The row of the entry equal to `currentViewName` (the opener's class
    // name without package), -1 when none is.
    static int selectedRow(const QStringList &entries, const QString &currentViewName);

    struct Choice {
        enum class Kind { Nothing, Replace, Exit };
        Kind kind = Kind::Nothing;
        QString className; // the screen pushed in place of the active one
        bool operator==(const Choice &) const = default;
    };
    // What choosing `entry` does; Nothing for a text that is no entry.
    static Choice choose(const QString &entry);
};

} // namespace kv3::views
