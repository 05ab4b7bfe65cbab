/*
 * Turns the endpoint's capability flags into menu texts, and a chosen text back into an action. A
 * NavigationOptions value decides which entries build() lists, selectedRow() searches such a list,
 * and choose() maps one text to a screen or to leaving. The entry text is the key in all three
 * steps.
 */
#include "NavigationEntries.h"

#include "session/FMSEndpoint.h"

namespace kv3::views {

NavigationOptions NavigationOptions::of(const FMSEndpoint &endpoint)
{
    // Filled by position: five bools in the struct's field order, so a swap would still compile.
    return {endpoint.canUserList, endpoint.canChat, endpoint.vtl(), endpoint.wvp(), endpoint.whiteboard()};
}

QStringList NavigationEntries::build(const NavigationOptions &o)
{
    QStringList entries{WEBCAMS};
    if (o.canUserList)
        entries << USERS;
    if (o.canChat)
        entries << CHAT;
    if (o.vtl)
        entries << VISTREL;
    if (o.wvp)
        entries << WEB_VIDEO_PLAYER;
    if (o.whiteboard)
        entries << WHITEBOARD;
    entries << EXIT;
    return entries;
}

int NavigationEntries::selectedRow(const QStringList &entries, const QString &currentViewName)
{
    // In a list of Webcams, Chat and Exit, "Chat" gives 1, while "Users" gives -1 because that
    // entry was not offered.
    return currentViewName.isEmpty() ? -1 : int(entries.indexOf(currentViewName));
}

NavigationEntries::Choice NavigationEntries::choose(const QString &entry)
{
    using Kind = Choice::Kind;
    if (entry == EXIT)
        return {Kind::Exit, {}};
    // Listed by hand because the name can't be derived from the text: "Vistrel" maps to
    // "kv3.views.VTL".
    static const QList<std::pair<QString, QString>> screens{
        {WEBCAMS, QStringLiteral("Webcams")},
        {USERS, QStringLiteral("kv3.views.Users")},
        {CHAT, QStringLiteral("kv3.views.Chat")},
        {VISTREL, QStringLiteral("kv3.views.VTL")},
        {WEB_VIDEO_PLAYER, QStringLiteral("WVP")},
        {WHITEBOARD, QStringLiteral("WhiteboardView")},
    };
    for (const auto &[text, className] : screens) {
        if (text == entry)
            return {Kind::Replace, className};
    }
    return {};
}

} // namespace kv3::views
