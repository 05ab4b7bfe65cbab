#pragma once
// The board's keyboard shortcuts, registered by the host. A shortcut's key
// text is the decimal key code, with "s" in front for Shift and "c" for Ctrl;
// a press with both gives "cs…", which no registration makes. Each shortcut
// runs only while the board has the focus (its flag true) or only while it
// has not (false). Until the first registration every press is ignored.
#include <QHash>
#include <QString>
#include <functional>

namespace meetingboard {

class KeyController {
public:
    using Action = std::function<void()>;
    // `isKeyDown` reads the board's key table (Qt key codes).
    explicit KeyController(std::function<bool(int)> isKeyDown) : m_isKeyDown(std::move(isKeyDown)) {}

    void registerShortcut(int keyCode, Action action, bool whenFocused);
    void registerShortcutWithShift(int keyCode, Action action, bool whenFocused);
    void registerShortcutWithCtrl(int keyCode, Action action, bool whenFocused);
    bool isEnabled() const { return m_enabled; }

    // The board passes every key press and whether it has the focus.
    void onKeyDown(int keyCode, bool boardFocused);
    // 48 plus the character's place (upper-cased) in the ten digits, seven
    // "%" and "A".."Z": digits 48..57, letters 65..90, "%" 58, else 47.
    static int charToKeycode(const QString &character);

private:
    struct Entry {
        Action action;
        bool whenFocused;
    };
    void enter(const QString &keyText, Action action, bool whenFocused);

    std::function<bool(int)> m_isKeyDown;
    QHash<QString, Entry> m_table;
    bool m_enabled = false;
};

} // namespace meetingboard
