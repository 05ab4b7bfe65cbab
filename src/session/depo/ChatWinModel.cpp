/*
 * Holds what a chat panel shows and sends: the rows that can be written to, the chosen one, and
 * the log entries. choose() stores the row's id, and updateChatList() finds the choice again by
 * that id, because row numbers shift as members come and go. The stored id then steers both
 * directions, deciding whether an incoming private line is appended or previewed and to whom
 * send() addresses the next line.
 */
#include "ChatWinModel.h"

#include "session/ChatLineFormat.h"

#include <algorithm>

namespace brevaxis::views {

void ChatWinModel::updateChatList(const QList<amf::Value> &members)
{
    m_targets.clear();
    m_targets.append({ENTIRE_GROUP, std::nullopt});
    for (const amf::Value &m : members)
        m_targets.append({m[u"label"].toString(), m[u"data"].toString()});
    m_inputEnabled = true;
    if (!m_chosenID) {
        m_selected = 0;
        return;
    }
    // Row 0 is the group, so the search starts at 1. A missing member leaves -1 selected but keeps
    // m_chosenID and m_chosenName, so a later list holding that id restores the row and the input.
    int match = -1;
    for (int i = 1; i < m_targets.size(); ++i) {
        if (m_targets[i].id == m_chosenID)
            match = i;
    }
    m_selected = match;
    // The chosen member left the group or the meeting: nothing can be sent
    // to them until another target is picked; the log keeps what it shows.
    if (match < 0)
        m_inputEnabled = false;
}

QString ChatWinModel::choose(int row, const QString &chatGroupName)
{
    if (row < 0 || row >= m_targets.size())
        return {};
    m_selected = row;
    m_chosenName = m_targets[row].label;
    m_chosenID = m_targets[row].id;
    m_inputEnabled = true;
    if (!m_chosenID)
        return QStringLiteral("Chat With: ") + chatGroupName;
    return QStringLiteral("Chat With: ") + m_chosenName + QStringLiteral(" (Private)");
}

QString ChatWinModel::timePrefix(const QDateTime &date)
{
    const QTime t = date.toLocalTime().time();
    return QStringLiteral("%1:%2:%3 ")
        .arg(t.hour())
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'));
}

void ChatWinModel::appendEntry(const QString &text, const QDateTime &date)
{
    m_entries.append({text, date});
}

QString ChatWinModel::log() const
{
    QString out;
    for (const LogEntry &e : m_entries)
        out += timePrefix(e.date) + e.message;
    return out;
}

void ChatWinModel::reloadGroup(const QList<LogEntry> &history)
{
    m_entries = history;
}

void ChatWinModel::reloadPrivate(const QList<LogEntry> *history)
{
    reloadPrivate(history, nullptr);
}

void ChatWinModel::reloadPrivate(const QList<LogEntry> *byId, const QList<LogEntry> *byName)
{
    m_entries.clear();
    if (byId)
        m_entries = *byId;
    if (byName)
        m_entries += *byName;
    // The two histories are joined first and sorted afterwards. The sort must be stable: at equal
    // dates the lines from byId stay ahead of those from byName, each in its stored order.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const LogEntry &a, const LogEntry &b) { return a.date < b.date; });
}

ChatWinModel::PrivateLine ChatWinModel::privateLine(const QString &text, const QString &senderID) const
{
    PrivateLine out;
    if (!senderID.isEmpty()) {
        // The server named the sender: its id decides, not a name in the text.
        if (m_chosenID == senderID) {
            out.append = true;
            return out;
        }
        for (int i = 1; i < m_targets.size(); ++i) {
            if (m_targets[i].id == senderID)
                out.previewRows << i;
        }
        return out;
    }
    if (m_chosenID && text.startsWith(nameKey())) {
        out.append = true;
        return out;
    }
    // "Ann: see: this" is cut at the first ": " and gives the sender "Ann"; a text without one is
    // compared whole. Labels can repeat, so several rows may be returned.
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    const QString sender = colon < 0 ? text : text.left(colon);
    for (int i = 0; i < m_targets.size(); ++i) {
        if (m_targets[i].label == sender)
            out.previewRows << i;
    }
    return out;
}

QString ChatWinModel::escape(const QString &text)
{
    return session::escapeChatText(text);
}

std::optional<ChatWinModel::Send> ChatWinModel::send(const QString &text, const QString &userName) const
{
    if (text.isEmpty() || !m_inputEnabled)
        return std::nullopt;
    const QString escaped = escape(text);
    // The name is escaped as the text is, so its own ": " cannot move the
    // split between name and text.
    const QString name = escape(userName);
    Send s;
    // Name "Ann" and text "a<b" give "<b>Ann:</b> a&lt;b" and a newline. The tags are added after
    // escaping, or they would be escaped too.
    s.line = QStringLiteral("<b>") + name + QStringLiteral(":</b> ") + escaped + u'\n';
    if (!m_chosenID) {
        s.target = ALL;
        return s;
    }
    s.target = *m_chosenID;
    s.privateKey = privateKey();
    s.privateLine = s.line;
    // The echo carries no tags, because the log shows its messages literally.
    s.localEcho = name + QStringLiteral(": ") + escaped + u'\n';
    return s;
}

} // namespace brevaxis::views
