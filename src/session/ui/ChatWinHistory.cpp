// Where the chat panel reads the endpoint's histories.
#include "ChatWin.h"

#include "session/FMSEndpoint.h"

namespace brevaxis::views {

ChatWin::History ChatWin::endpointHistory(FMSEndpoint *endpoint)
{
    QPointer<FMSEndpoint> ep(endpoint);
    const auto convert = [](const session::ChatHistory &h) {
        LogEntries out;
        for (const session::ChatHistoryEntry &e : h)
            out.append({e.message, e.date});
        return out;
    };
    History h;
    h.group = [ep, convert] { return ep ? convert(ep->chatAndAlertHistory()) : LogEntries(); };
    h.privateChat = [ep, convert](const QString &key) -> std::optional<LogEntries> {
        const session::ChatHistory *found = ep ? ep->getPrivateChatHistory(key) : nullptr;
        if (!found)
            return std::nullopt;
        return convert(*found);
    };
    h.addPrivate = [ep](const QString &key, const QString &line) {
        if (ep)
            ep->addPrivateHistory(key, line);
    };
    return h;
}

} // namespace brevaxis::views
