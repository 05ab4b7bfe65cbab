// Chat and alert history.
//
// Sounder than the plain rules: where the server names the sender of a line
// (a third argument of updateMessages), the private conversation is kept
// under the sender's id, so a name written into the line cannot put words
// into another participant's conversation. Chat lines escape the sender's
// name as they escape the text.
#include "session/FMSEndpoint.h"

#include "session/MeetingEvent.h"
#include "session/SessionText.h"

#include <algorithm>

using namespace session;

QString FMSEndpoint::chatLine(const QString &name, const QString &text)
{
    return QStringLiteral("<b>") + escapeChatText(name) + QStringLiteral(":</b> ") + escapeChatText(text) + u'\n';
}

QString FMSEndpoint::conversationKey(const QString &line)
{
    const qsizetype i = line.indexOf(QStringLiteral(": "));
    return (i < 0 ? line : line.left(i)) + QStringLiteral(": ");
}

void FMSEndpoint::updateMessages(const amf::Value &chatLine, const amf::Value &recipients)
{
    updateMessages(chatLine, recipients, amf::Value());
}

void FMSEndpoint::updateMessages(const amf::Value &chatLine, const amf::Value &recipients, const amf::Value &senderID)
{
    if (!chatLine.isString() || !recipients.unwrapped().isList()) {
        trace(QStringLiteral("FMSEndpoint updateMessages: line %1, recipients %2; ignored")
                  .arg(amf::typeName(chatLine.type()), amf::typeName(recipients.type())));
        return;
    }
    const QString line = stripHTML(chatLine.toString());
    const QList<amf::Value> &targets = recipients.unwrapped().items();
    if (targets.isEmpty())
        return;
    if (targets.first().toString() == QLatin1String("_ALL_")) {
        a_PublicChatHistory.append({line, QDateTime::currentDateTime()});
        raise(MeetingEvent(MeetingEvent::CHAT_NEW, line));
        return;
    }
    const QString sender = senderID.isString() ? senderID.toString() : QString();
    QPointer<FMSEndpoint> self(this);
    for (const amf::Value &t : targets) {
        if (!self)
            return;
        if (m_userID.isEmpty() || t.toString() != m_userID)
            continue;
        addPrivateHistory(sender.isEmpty() ? conversationKey(line) : sender, line);
        raise(MeetingEvent(MeetingEvent::PRIVATE_CHAT_NEW, line, sender));
    }
}

void FMSEndpoint::addPrivateHistory(const QString &key, const QString &line)
{
    a_PrivateChatHistory[key].append({stripHTML(line), QDateTime::currentDateTime()});
}

void FMSEndpoint::clearChatHistory()
{
    a_PublicChatHistory = {};
    raise(MeetingEvent(MeetingEvent::CLEAR_CHAT));
}

void FMSEndpoint::clearAlertHistory()
{
    a_AlertHistory = {};
    raise(MeetingEvent(MeetingEvent::CLEAR_ALERTS));
}

ChatHistory FMSEndpoint::chatAndAlertHistory() const
{
    ChatHistory merged = a_PublicChatHistory + a_AlertHistory;
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ChatHistoryEntry &a, const ChatHistoryEntry &b) { return a.date < b.date; });
    return merged;
}

const ChatHistory *FMSEndpoint::getPrivateChatHistory(const QString &key) const
{
    auto it = a_PrivateChatHistory.constFind(key);
    return it == a_PrivateChatHistory.constEnd() ? nullptr : &it.value();
}
