// Initial meeting data, admission, the first screen, the meeting
// information, the phone bridge, and the "flvPos" and "fileshareData" shared
// objects.
#include "session/FMSEndpoint.h"

#include "rtmp/SharedObject.h"
#include "rtmp/Stream.h"
#include "session/DepoEvent.h"
#include "session/EndpointHost.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/ValueRules.h"
#include "session/WebVideoEvent.h"

using namespace session;

namespace {

// Stands in wherever no usable profile record arrives: receiveInitMeetVars uses it for the own
// record, receiveMeetingInfo for the meeting's default.
amf::Value fallbackProfile()
{
    return amf::Value::record({{"VProfile_ID", 0}, {"VProfile_Width", 320}, {"VProfile_Height", 240}});
}

} // namespace

// Builds the endpoint's picture of the meeting from the server's first data. The order matters:
// tables are emptied, the own record is stored and the state becomes Live before meeting state,
// participants and meeting information are applied. The view is chosen only after those have set
// the flags it depends on. The unnamed arguments are not used.
void FMSEndpoint::receiveInitMeetVars(const amf::Value &userList, const amf::Value &userRecords,
                                      const amf::Value &meetingInfo, const amf::Value &meetingState,
                                      const amf::Value &userID, const amf::Value &, const amf::Value &maySendVideo,
                                      const amf::Value &maySendAudio, const amf::Value &,
                                      const amf::Value &phoneBridgeStream)
{
    // A call that still arrives after the release must not refill the tables or open streams.
    if (m_state == State::Released)
        return;
    trace(QStringLiteral("FMSEndpoint receiveInitMeetVars"));
    // Checked before any table is touched, so a call without a usable id leaves the earlier data
    // as it was. A number is accepted too and is kept as text.
    if (!(userID.isString() || userID.isNumber()) || userID.toString().isEmpty()) {
        // Without an id nothing of the meeting can be told apart from the user.
        trace(QStringLiteral("FMSEndpoint receiveInitMeetVars: the user id (argument 5) is %1, not a text; ignored")
                  .arg(amf::typeName(userID.type())));
        return;
    }
    // Listeners run inside the calls below and may destroy the endpoint. The pointer turns null
    // then, and each check of it ends the method before another member is used.
    QPointer<FMSEndpoint> self(this);
    // 1. Participants and streams found now raise no tile events.
    b_processingReceiveInitMeetVars = true;
    // 2. Fresh tables.
    if (!userList.unwrapped().isList())
        trace(QStringLiteral("FMSEndpoint receiveInitMeetVars: the participant list is %1, not a list")
                  .arg(amf::typeName(userList.type())));
    m_users = userList.unwrapped().items();
    dropStreams();
    m_incomingStreams.clear(); // a second first data starts again too
    o_AllUsers.clear();
    m_liveEncoderStreams.clear();
    // Must be set before updateChatGroupMembers, which leaves the own entry out by comparing with
    // this id.
    m_userID = userID.toString();
    // 3.
    updateChatGroupMembers();
    // 4. The own record, from the endpoint's own fields and the server's send rights.
    const bool swVideo = flagValue(maySendVideo);
    const bool swAudio = flagValue(maySendAudio);
    // The own profile has to be fetched here, because takeInUser skips the own id when
    // receiveAllUsers goes through the same records later.
    amf::Value ownProfile = userRecords.unwrapped()[m_userID][u"VideoProfile"];
    if (!ownProfile.isRecord()) {
        trace(QStringLiteral("FMSEndpoint receiveInitMeetVars: no video profile for the own id; profile 0 at 320x240"));
        ownProfile = fallbackProfile();
    }
    // The rights are copied as they stand at this moment. hasMicrophoneStream needs both the
    // device and the server's permission: with hasMic true and maySendAudio off it is false.
    // EmailInvite has no field of its own and follows canHost.
    amf::Value perms = amf::Value::record({{"UserName", userName},
                                           {"Host", canHost},
                                           {"ReceiveAudio", canReceiveAudio},
                                           {"ReceiveVideo", canReceiveVideo},
                                           {"hasVideo", hasVideo},
                                           {"hasMic", hasMic},
                                           {"hasSWVideo", swVideo},
                                           {"hasSWAudio", swAudio},
                                           {"VideoProfile", ownProfile},
                                           {"hasMicrophoneStream", hasMic && swAudio},
                                           {"Chat", canChat},
                                           {"Noteboard", canNoteboard},
                                           {"VTL", canVTL},
                                           {"CompShare", canCompShare},
                                           {"Record", canRecord},
                                           {"VidLayout", canVidLayout},
                                           {"EmailInvite", canHost},
                                           {"VidPlayer", canVidPlayer},
                                           {"Whiteboard", canWhiteboard},
                                           {"Surveys", canSurveys},
                                           {"VidOptions", canVidOptions}});
    // hasVideoStream combines device and send right in the same way. The record must exist before
    // setOwnPermission can change anything, since that does nothing without it.
    o_AllUsers.insert(m_userID, amf::Value::record({{"hasVideoStream", hasVideo && swVideo}, {"Permissions", perms}}));
    // 5.
    setState(State::Live);
    startKeepAlive();
    // 6.-9.
    receiveUpdateMeetingState(meetingState);
    if (!self)
        return;
    // With b_processingReceiveInitMeetVars set, each participant found here raises USERS_NEW but
    // no WEBCAM_NEW.
    receiveAllUsers(userRecords);
    receiveMeetingInfo(meetingInfo);
    // A missing name becomes an empty text, for which playFMGStream closes an earlier bridge
    // stream and starts none.
    playFMGStream(phoneBridgeStream.isNullish() ? amf::Value(QStringLiteral("")) : phoneBridgeStream);
    if (!self)
        return;
    // 10.-12.
    beginMyStream();
    // The flags set by receiveUpdateMeetingState above decide which screen this names; with none
    // of them set it is "Webcams".
    gotoCurrentView();
    if (!self)
        return;
    // From here on takeInUser announces the stream of each new participant with WEBCAM_NEW.
    b_processingReceiveInitMeetVars = false;
    // 13.-14.
    openFlvPos();
    if (canDownload)
        openFileShare();
}

// The first flag that is set wins, so the order of the tests is the ranking of the screens. With
// b_isWVP and b_isVTL both true the result is "WVP"; once "Close FLV" clears b_isWVP, the same
// call gives "VTL".
QString FMSEndpoint::currentViewName() const
{
    if (m_transcript)
        return QStringLiteral("Transcript");
    if (b_isWVP)
        return QStringLiteral("WVP");
    if (b_isVTL)
        return QStringLiteral("VTL");
    if (b_isWhiteboard)
        return QStringLiteral("WhiteboardView");
    return QStringLiteral("Webcams");
}

void FMSEndpoint::gotoCurrentView()
{
    // Reads the flags only, so a caller has to set or clear its flag before calling this.
    raise(MeetingEvent(MeetingEvent::SWITCH_VIEW, currentViewName()));
}

// Each setting is compared with the field that holds it, and an event is raised only on a
// difference, so sending the same information twice causes no refresh. Fields are written before
// their event, which lets listeners read the new value.
void FMSEndpoint::receiveMeetingInfo(const amf::Value &meetingInfo)
{
    const amf::Value &info = meetingInfo.unwrapped();
    if (!info.isRecord()) {
        trace(QStringLiteral("FMSEndpoint receiveMeetingInfo: %1, not a record; ignored").arg(amf::typeName(info.type())));
        return;
    }
    // 1. Chat and participant list, one event for both.
    const bool chat = switchValue(info[u"Meet_EnableChat"]);
    const bool userList = switchValue(info[u"Meet_EnableUserList"]);
    if (chat != canChat || userList != canUserList) {
        canChat = chat;
        canUserList = userList;
        raise(MeetingEvent(MeetingEvent::NAVIGATION_OPTIONS_CHANGE));
    }
    // 2. Default video profile. A mobile profile switched off without a
    // standard one, or a profile that is not a record, falls back to 0.
    amf::Value profile;
    // Only the text "0" switches the mobile profile off; anything else counts as on.
    const bool mobileOn = info[u"Meet_MobileVideoProfile"].toString() != QLatin1String("0");
    // The mobile profile has precedence. If the record has both profiles and
    // Meet_MobileVideoProfile is "0", VideoProfile is taken.
    if (info.contains(u"MobileVideoProfile") && mobileOn)
        profile = info[u"MobileVideoProfile"];
    else if (info.contains(u"VideoProfile"))
        profile = info[u"VideoProfile"];
    if (!profile.isRecord()) {
        if (info.contains(u"MobileVideoProfile") || info.contains(u"VideoProfile"))
            trace(QStringLiteral("FMSEndpoint receiveMeetingInfo: no usable video profile; profile 0 at 320x240"));
        profile = fallbackProfile();
    }
    // Profiles are told apart by VProfile_ID alone: the same id with another width counts as
    // unchanged. While no default is held yet, the event is raised whatever the id is.
    if (!m_defaultProfile || (*m_defaultProfile)[u"VProfile_ID"] != profile[u"VProfile_ID"]) {
        m_defaultProfile = profile;
        raise(MeetingEvent(MeetingEvent::VIDEO_PROFILE_DEFAULT_CHANGED, profile[u"VProfile_ID"].toString()));
    }
    // 3.-5.
    const bool showGuests = !filtersGuests(info[u"Meet_FilterGuestList"]);
    // canShowGuests is the inverse of the server's filter setting: a filtered guest list means
    // guests are not shown.
    if (showGuests != canShowGuests) {
        canShowGuests = showGuests;
        raise(MeetingEvent(MeetingEvent::USERS_REFRESH_ALL));
    }
    const bool hideNames = info[u"Meet_AutoHideUserName"].toString() == QLatin1String("1");
    if (hideNames != autoHideUserNames) {
        autoHideUserNames = hideNames;
        raise(MeetingEvent(MeetingEvent::WEBCAM_REFRESH_ALL));
    }
    const bool demo = info[u"Meet_IsDemo"].toString() == QLatin1String("1");
    if (demo != isDemo) {
        isDemo = demo;
        raise(DepoEvent(DepoEvent::IS_DEMO_CHANGED, isDemo));
    }
    // 6.
    if (isDeposition())
        witness = info[u"Meet_DepoWitness"].toString();
}

// --- admission --------------------------------------------------------------

void FMSEndpoint::waitForHost()
{
    // The waiting screen is not among the names currentViewName can give, so it is named here
    // directly. The gotoCurrentView call in receiveInitMeetVars later replaces it.
    raise(MeetingEvent(MeetingEvent::SWITCH_VIEW, QStringLiteral("MeetingWaitForHost")));
}

void FMSEndpoint::hostApproval(const amf::Value &approved, const amf::Value &reason)
{
    // Approval needs no action here; only a refusal goes on to disconnect.
    if (flagValue(approved))
        return;
    disconnect();
    if (!announce(QStringLiteral("ExitApp")))
        return;
    // The server's reason follows on a second line: the reason "Full" gives "Connection denied.",
    // a line break and "Full". It is raised only if announce returned true.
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

// --- phone bridge -----------------------------------------------------------

void FMSEndpoint::receiveLegStatus(const amf::Value &flag)
{
    // Only a flag that is off acts, by ending the bridge stream. Starting one is left to
    // playFMGStream.
    if (!flagValue(flag))
        closeBridgeStream();
}

void FMSEndpoint::playFMGStream(const amf::Value &streamName)
{
    const QString name = streamName.toString();
    // A second bridge stream closes the first, which would otherwise play on
    // with nothing left to stop it.
    closeBridgeStream();
    // Tested after the close above, so an empty name or a lost connection still ends the earlier
    // bridge stream.
    if (name.isEmpty() || !m_connection)
        return;
    auto *s = new rtmp::Stream(m_connection, this);
    s->setClient(this);
    // Both handlers are connected before play, so that no early status or error goes unheard. With
    // the endpoint as context object, Qt drops the connections when it is destroyed.
    QObject::connect(s, &rtmp::Stream::status, this, [this](const rtmp::StatusEvent &e) { connectHandler(e); });
    QObject::connect(s, &rtmp::Stream::asyncError, this, [this](const QString &text) { onFault(text); });
    s->play(name);
    m_bridgeStream = s;
}

void FMSEndpoint::closeBridgeStream()
{
    if (!m_bridgeStream)
        return;
    rtmp::Stream *s = m_bridgeStream;
    // Cleared before close: should closing lead back into this method, it finds no stream and does
    // not close the same one twice.
    m_bridgeStream = nullptr;
    s->close();
    // Deleted later rather than at once, because this may run while the stream is still delivering
    // one of its own signals.
    s->deleteLater();
}

// --- shared objects ---------------------------------------------------------

void FMSEndpoint::openFlvPos()
{
    if (m_flvPos) {
        m_flvPos->close();
        m_flvPos->deleteLater();
    }
    if (!m_connection)
        return;
    m_flvPos = new rtmp::SharedObject(QStringLiteral("flvPos"), false, this);
    // Connected before the shared object itself connects, so the first sync already reaches
    // onFlvPosSync.
    QObject::connect(m_flvPos, &rtmp::SharedObject::sync, this, [this] { onFlvPosSync(); });
    m_flvPos->connect(m_connection);
}

// Brings the local player in line with the controller's once, then ignores further syncs until
// applyVideoPlayer clears b_isVidSynced on "ReSync FLV", "Scan FLV" or "Stop FLV".
void FMSEndpoint::onFlvPosSync()
{
    const amf::Value &pos = m_flvPos->data();
    if (pos[u"VidController"].toString() == m_userID || b_isVidSynced)
        return;
    // A position applies only to the video taken up by applyVideoPlayer, so a stopped player or
    // another source is passed over, and b_isVidSynced stays false for a later sync.
    if (pos[u"State"].toString() == QLatin1String("Stop") || pos[u"Video"].toString() != wvp_vidSource)
        return;
    // Mute, volume and position are independent: a key that is missing raises nothing and leaves
    // that setting alone.
    if (pos.contains(u"Mute"))
        raise(WebVideoEvent(flagValue(pos[u"Mute"]) ? WebVideoEvent::VIDEO_MUTE : WebVideoEvent::VIDEO_UNMUTE));
    if (pos.contains(u"VidVolume"))
        raise(WebVideoEvent(WebVideoEvent::VOLUME_CHANGE, SessionEvent::numberText(numberValue(pos[u"VidVolume"]))));
    if (pos.contains(u"Pos"))
        raise(WebVideoEvent(WebVideoEvent::POSITION_CHANGE, SessionEvent::numberText(numberValue(pos[u"Pos"]))));
    b_isVidSynced = true;
}

void FMSEndpoint::openFileShare()
{
    // May be called repeatedly: a list that is already connected is kept, and only an unconnected
    // one is replaced below.
    if (!canDownload || !m_connection || (m_fileShare && m_fileShare->isConnected()))
        return;
    delete m_fileShare;
    m_fileShare = new rtmp::SharedObject(QStringLiteral("fileshareData"), false, this);
    QObject::connect(m_fileShare, &rtmp::SharedObject::sync, this,
                     [this] { raise(MeetingEvent(MeetingEvent::DOWNLOAD_LIST_CHANGED)); });
    m_fileShare->connect(m_connection);
}
