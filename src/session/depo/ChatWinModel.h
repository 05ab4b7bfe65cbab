#pragma once
// The deposition chat panel's rules, without widgets: the target list (the
// whole group first, then the other members of the user's chat group), the
// chosen target matched by user id, the log text with its time prefixes, what
// a new group or private line does (append or preview over which rows), and
// the chat line a send builds.
//
// The log is a list of entries (a time and a message each); messages are
// shown as the server stored them, escapes and all; nothing in them is ever
// read as markup.
#include "amf/AmfValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace brevaxis::views {

class ChatWinModel {
public:
    static inline const QString ENTIRE_GROUP = QStringLiteral("(Entire Group)");
    static inline const QString ALL = QStringLiteral("_ALL_");

    struct Target {
        QString label;
        std::optional<QString> id; // none for the group
    };
    struct LogEntry {
        QString message;
        QDateTime date;
    };
    struct Send {
        QString target;   // "_ALL_" or the member's user id
        QString line;     // the chat line sent
        // For a member: the key and line kept in the private history, and
        // the text appended to the own log at once.
        QString privateKey;
        QString privateLine;
        QString localEcho;
    };

    // The targets from the endpoint's chatGroupMembers (UserListEntry records).
    void updateChatList(const QList<amf::Value> &members);
    // The user picks row `row`; gives the full chat's new title.
    QString choose(int row, const QString &chatGroupName);

    const QList<Target> &targets() const { return m_targets; }
    int selectedRow() const { return m_selected; }
    bool inputEnabled() const { return m_inputEnabled; }
    bool groupChosen() const { return !m_chosenID.has_value(); }
    QString chosenName() const { return m_chosenName; }
    // The private history of the chosen member is kept under the user id the
    // server gave it (lines the user sent and lines the server delivered
    // naming that sender); a server that names no sender leaves received
    // lines under the name key, name + ": ".
    QString privateKey() const { return m_chosenID.value_or(QString()); }
    QString nameKey() const { return m_chosenName + QStringLiteral(": "); }

    // The log's entries, in the order shown.
    const QList<LogEntry> &entries() const { return m_entries; }
    // The log as text: each entry's time prefix and message.
    QString log() const;
    void clearLog() { m_entries.clear(); }
    void appendEntry(const QString &text, const QDateTime &date);
    void reloadGroup(const QList<LogEntry> &history);
    // Oldest first by date, equal dates in stored order; none: empty log.
    void reloadPrivate(const QList<LogEntry> *history);
    // The same over the histories under both keys of the chosen member.
    void reloadPrivate(const QList<LogEntry> *byId, const QList<LogEntry> *byName);
    // "9:05:07 " for five past nine and seven seconds, in local time.
    static QString timePrefix(const QDateTime &date);

    // A new group line or alert: appended (true) or previewed over row 0.
    bool groupLineAppends() const { return groupChosen(); }
    // A new private line: appended when it is from the chosen member (empty
    // list), else the sender's rows get a preview. Where the server named
    // the sender (`senderID`), the id decides; else the line's name prefix.
    struct PrivateLine {
        bool append = false;
        QList<int> previewRows;
    };
    PrivateLine privateLine(const QString &text, const QString &senderID = {}) const;

    // What the send button does with `text`; none for an empty text or while
    // the input row is disabled.
    std::optional<Send> send(const QString &text, const QString &userName) const;
    // "<" as "&lt;", then ":" as "&#58;".
    static QString escape(const QString &text);

private:
    QList<Target> m_targets;
    int m_selected = 0;
    bool m_inputEnabled = true;
    QString m_chosenName = ENTIRE_GROUP;
    std::optional<QString> m_chosenID;
    QList<LogEntry> m_entries;
};

} // namespace brevaxis::views
