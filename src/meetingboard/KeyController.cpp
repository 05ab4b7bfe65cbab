/*
 * Maps key presses to registered actions through a text key built the same way at registration and
 * at the press. The three register methods differ only in the prefix they hand to enter(), and
 * onKeyDown() rebuilds the text from the current modifier state.
 */
#include "KeyController.h"

#include <Qt>

namespace meetingboard {

void KeyController::enter(const QString &keyText, Action action, bool whenFocused)
{
    // A later registration of the same key text replaces the earlier one, even if their focus
    // flags differ.
    m_table.insert(keyText, {std::move(action), whenFocused});
    m_enabled = true;
}

void KeyController::registerShortcut(int keyCode, Action action, bool whenFocused)
{
    enter(QString::number(keyCode), std::move(action), whenFocused);
}

void KeyController::registerShortcutWithShift(int keyCode, Action action, bool whenFocused)
{
    enter(QLatin1Char('s') + QString::number(keyCode), std::move(action), whenFocused);
}

void KeyController::registerShortcutWithCtrl(int keyCode, Action action, bool whenFocused)
{
    enter(QLatin1Char('c') + QString::number(keyCode), std::move(action), whenFocused);
}

void KeyController::onKeyDown(int keyCode, bool boardFocused)
{
    if (!m_enabled)
        return;
    QString text = QString::number(keyCode);
    if (m_isKeyDown && m_isKeyDown(Qt::Key_Shift))
        text.prepend(QLatin1Char('s'));
    if (m_isKeyDown && m_isKeyDown(Qt::Key_Control))
        text.prepend(QLatin1Char('c'));
    const auto it = m_table.constFind(text);
    if (it == m_table.cend() || !it->action || it->whenFocused != boardFocused)
        return;
    const Action action = it->action; // the action may register more shortcuts
    action();
}

int KeyController::charToKeycode(const QString &character)
{
    static const QString table = QStringLiteral("0123456789%%%%%%%ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (character.size() != 1)
        return 47;
    // "a" becomes "A" at place 17, giving 65. A character not in the table has place -1, giving 47
    // like the early return.
    return 48 + int(table.indexOf(character.toUpper()));
}

} // namespace meetingboard
