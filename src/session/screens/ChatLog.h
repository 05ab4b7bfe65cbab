#pragma once
// The standard meeting's chat log, without widgets: the log text rebuilt
// from the endpoint's merged chat and alert history, each entry stamped
// "H:mm:ss " in local time and stripped of its first bold pair, entries
// joined with nothing between them (a chat line brings its own line feed);
// and the line a send builds for everyone.
//
// The log is plain text: lines stay as the server stored them, character
// references included ("&#58;" shows as such).
#include "session/FMSEndpoint.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kv3::views {

class ChatLog {
public:
    static inline const QString ALL = QStringLiteral("_ALL_");

    const QString &text() const { return m_text; }
    // Empties the log, then appends every entry with its stored date.
    void reload(const session::ChatHistory &history);
    // Appends one entry; gives the text added to the end of the log.
    QString append(const QString &line, const QDateTime &when);

    // What a send of `typed` sends: "sendChat" with [ALL] and this line;
    // none for an empty text.
    static std::optional<QString> lineToSend(const QString &typed, const QString &userName);

private:
    QString m_text;
};

} // namespace kv3::views
