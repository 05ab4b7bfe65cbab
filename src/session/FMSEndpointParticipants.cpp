// Participants, their rights and the deposition chat group.
#include "session/FMSEndpoint.h"

#include "session/MeetingEvent.h"

using namespace session;

void FMSEndpoint::updateChatGroupMembers()
{
    if (!isDeposition())
        return;
    QList<amf::Value> members;
    for (const amf::Value &entry : std::as_const(m_users)) {
        // The server may send the group id as text; "7" and 7 are the same group.
        const amf::Value &group = entry[u"chatGroupID"];
        if (!group.isNumber() && !group.isString())
            continue;
        bool ok = true;
        const double id = group.isNumber() ? group.toDouble() : group.toString().trimmed().toDouble(&ok);
        if (!ok || id != double(chatGroupID))
            continue;
        if (entry[u"data"].toString() == m_userID)
            continue;
        members.append(entry);
    }
    chatGroupMembers = members;
    raise(MeetingEvent(MeetingEvent::CHAT_GROUP_CHANGED));
}

void FMSEndpoint::receiveUserList(const amf::Value &userList)
{
    m_users = userList.unwrapped().items();
    updateChatGroupMembers();
    raise(MeetingEvent(MeetingEvent::USERS_REFRESH_ALL));
}

void FMSEndpoint::bulkSingleUpdate(const amf::Value &fieldUpdates)
{
    for (const amf::Value &update : fieldUpdates.unwrapped().items())
        singleUpdate(update);
}

void FMSEndpoint::singleUpdate(const amf::Value &) {}
void FMSEndpoint::receiveUpdateUser(const amf::Value &, const amf::Value &) {}
void FMSEndpoint::deleteUser(const amf::Value &, const amf::Value &) {}
void FMSEndpoint::sendAudioVolume(const amf::Value &) {}
void FMSEndpoint::receiveAllUsers(const amf::Value &) {}

