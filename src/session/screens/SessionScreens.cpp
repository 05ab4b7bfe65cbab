/*
 * Fills the view registry with the participant and chat screens and installs the function that
 * opens the menu from a meeting screen.
 */
#include "SessionScreens.h"

#include "Chat.h"
#include "Navigation.h"
#include "Users.h"
#include "ui/ViewRegistry.h"

#include <QPushButton>

namespace session::screens {

void registerScreens()
{
    using namespace kv3::views;
    // Both names create the same class, so either one can be pushed.
    for (const char *name : {Users::CLASS_NAME, "Users"})
        ui::registerView<Users>(QString::fromLatin1(name));
    for (const char *name : {Chat::CLASS_NAME, "Chat"})
        ui::registerView<Chat>(QString::fromLatin1(name));
    // The menu button of every standard-meeting screen opens the menu.
    MeetingView::setNavigationOpener([](MeetingView &screen) {
        screen.setNavCallout(Navigation::open(screen.btn_Menu, screen.localName()));
    });
}

} // namespace session::screens
