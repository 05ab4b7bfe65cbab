// Initial meeting data, admission and the host-login answer.
#include "session/FMSEndpoint.h"

#include "session/MeetingEvent.h"
#include "session/SessionText.h"

using namespace session;

void FMSEndpoint::receiveInitMeetVars(const amf::Value &userList, const amf::Value &, const amf::Value &,
                                      const amf::Value &, const amf::Value &userID, const amf::Value &,
                                      const amf::Value &, const amf::Value &, const amf::Value &, const amf::Value &)
{
    if (m_state == State::Released)
        return;
    m_users = userList.unwrapped().items();
    m_userID = userID.toString();
    updateChatGroupMembers();
    setState(State::Live);
    startKeepAlive();
    // The participants' records, the meeting state and information, the
    // phone bridge, publishing, the first screen and the shared objects are
    // applied by their own duties as they are added to the endpoint.
}

void FMSEndpoint::receiveMeetingInfo(const amf::Value &) {}

void FMSEndpoint::waitForHost()
{
    raise(MeetingEvent(MeetingEvent::SWITCH_VIEW, QStringLiteral("MeetingWaitForHost")));
}

void FMSEndpoint::hostApproval(const amf::Value &approved, const amf::Value &reason)
{
    if (approved.toBool())
        return;
    disconnect();
    if (!announce(QStringLiteral("ExitApp")))
        return;
    raise(MeetingEvent(MeetingEvent::ERROR_CONNECTION_DENIED, QStringLiteral("Connection denied.\n") + reason.toString()));
}

void FMSEndpoint::changeDuplicateUserName(const amf::Value &proposedName)
{
    raise(MeetingEvent(MeetingEvent::USERS_CHANGE_NAME, proposedName.toString()));
}

void FMSEndpoint::receiveMobileHostLoginResult(const amf::Value &result)
{
    raise(MeetingEvent(MeetingEvent::HOST_LOGIN_STATUS, result.toString()));
}

void FMSEndpoint::receiveLegStatus(const amf::Value &) {}
void FMSEndpoint::playFMGStream(const amf::Value &) {}

