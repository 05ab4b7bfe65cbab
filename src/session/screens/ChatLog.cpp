/*
 * Turns stored and live lines into one text by the same append(), so an entry has the same form
 * whichever way it came.
 */
#include "ChatLog.h"

#include "session/SessionText.h"
#include "session/depo/ChatWinModel.h"

namespace kv3::views {

void ChatLog::reload(const session::ChatHistory &history)
{
    m_text.clear();
    for (const session::ChatHistoryEntry &e : history)
        append(e.message, e.date);
}

QString ChatLog::append(const QString &line, const QDateTime &when)
{
    // The stamp is the deposition chat's too.
    const QString entry = brevaxis::views::ChatWinModel::timePrefix(when) + session::chatDisplayLine(session::stripHTML(line));
    // Only the new piece is returned, so a widget can add it without setting the whole text again.
    m_text += entry;
    return entry;
}

std::optional<QString> ChatLog::lineToSend(const QString &typed, const QString &userName)
{
    if (typed.isEmpty())
        return std::nullopt;
    return FMSEndpoint::chatLine(userName, typed);
}

} // namespace kv3::views
