// Participants, their rights, the incoming-stream list and the deposition
// chat group.
//
// Sounder than the plain rules: the user's own rights change only through an
// update that names the user (`client` or `AffectedUser` equal to the own
// id); the same update about someone else changes nothing for the user.
#include "session/FMSEndpoint.h"

#include "rtmp/Stream.h"
#include "session/DepoEvent.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/ValueRules.h"

#include <algorithm>

using namespace session;

namespace {

constexpr int kLargeListTrace = 2000;

void setPermission(amf::Value &record, const QString &key, const amf::Value &value)
{
    const amf::Value &current = record[u"Permissions"][key];
    // The same value (often the very payload the record already holds) is
    // not written again: writing would copy the shared record.
    if (current.type() == value.type()
        && ((current.payloadId() && current.payloadId() == value.payloadId()) || current == value))
        return;
    amf::Value perms = record[u"Permissions"].isRecord() ? record[u"Permissions"] : amf::Value::record();
    perms.set(key, value);
    record.set(QStringLiteral("Permissions"), std::move(perms));
}

// A connection order as a number; 0 for a missing or non-numeric one.
double orderOf(const amf::Value &order)
{
    const double d = numberValue(order);
    return std::isnan(d) ? 0 : d;
}

} // namespace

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

amf::Value *FMSEndpoint::record(const QString &userID)
{
    auto it = o_AllUsers.find(userID);
    return it == o_AllUsers.end() ? nullptr : &it.value();
}

bool FMSEndpoint::muteState() const
{
    return guestMuted || guestFLVMuted || userMuted || micMuted || !hasSWAudio();
}

void FMSEndpoint::setOwnPermission(const QString &key, const amf::Value &value)
{
    if (amf::Value *own = record(m_userID))
        setPermission(*own, key, value);
}

// --- lists and records ------------------------------------------------------

void FMSEndpoint::receiveUserList(const amf::Value &userList)
{
    const amf::Value &list = userList.unwrapped();
    if (!list.isList()) {
        trace(QStringLiteral("FMSEndpoint receiveUserList: %1, not a list; ignored").arg(amf::typeName(list.type())));
        return;
    }
    if (list.size() > kLargeListTrace)
        trace(QStringLiteral("FMSEndpoint receiveUserList: %1 participants").arg(list.size()));
    m_users = list.items();
    updateChatGroupMembers();
    raise(MeetingEvent(MeetingEvent::USERS_REFRESH_ALL));
}

void FMSEndpoint::receiveAllUsers(const amf::Value &userRecords)
{
    if (!b_UserHasConnected)
        return;
    const amf::Value &records = userRecords.unwrapped();
    if (!records.isRecord()) {
        trace(QStringLiteral("FMSEndpoint receiveAllUsers: %1, not a record; ignored").arg(amf::typeName(records.type())));
        return;
    }
    QPointer<FMSEndpoint> self(this);
    for (const amf::Member &m : records.members()) {
        if (!self)
            return;
        if (!m.second.unwrapped().isRecord()) {
            trace(QStringLiteral("FMSEndpoint receiveAllUsers: the entry of %1 is not a record; left out").arg(m.first));
            continue;
        }
        // The record carries its id once a screen looks it up (getUser): the
        // copy that writing it now would take is left to the few looked up.
        takeInUser(m.first, m.second.unwrapped());
    }
}

void FMSEndpoint::updateSingleUser(amf::Value userRecord)
{
    amf::Value rec = userRecord.unwrapped();
    userRecord = amf::Value();
    const QString id = rec[u"id"].toString();
    takeInUser(id, std::move(rec));
}

void FMSEndpoint::takeInUser(const QString &id, amf::Value rec)
{
    if (!rec.isRecord() || id.isEmpty() || id == m_userID)
        return;
    auto it = o_AllUsers.find(id);
    const bool isNew = it == o_AllUsers.end();
    if (isNew)
        it = o_AllUsers.insert(id, std::move(rec));
    amf::Value &stored = it.value();
    const amf::Value &source = isNew ? stored : rec;
    if (source.contains(u"VideoProfile")) {
        const amf::Value profile = source[u"VideoProfile"];
        setPermission(stored, QStringLiteral("VideoProfile"), profile);
    }
    if (!isNew)
        return;
    const QString name = stored[u"UserName"].toString();
    const QString main = stored[u"stream1"].toString();
    const QString encoder = stored[u"StreamFMLE"].toString();
    const double order = orderOf(stored[u"ConnOrder"]);
    addIncomingStream(name, main, order);
    if (!encoder.isEmpty()) {
        m_liveEncoderStreams.insert(encoder, main);
        addIncomingStream(name, encoder, order);
        subStream(main);
        subStream(encoder);
        if (!b_processingReceiveInitMeetVars)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, encoder));
    } else {
        subStream(main);
        if (!b_processingReceiveInitMeetVars)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, main));
    }
    raise(MeetingEvent(MeetingEvent::USERS_NEW, id));
}

std::optional<amf::Value> FMSEndpoint::getUser(const QString &userID)
{
    if (userID == kDemoStream)
        return amf::Value::record({{"UserName", "Demo Video"}, {"hasVideoStream", true}, {"glowStatus", true}});
    const bool encoder = m_liveEncoderStreams.contains(userID);
    const QString id = encoder ? m_liveEncoderStreams.value(userID) : userID;
    amf::Value *rec = record(id);
    if (!rec)
        return std::nullopt;
    if (!rec->contains(u"id"))
        rec->set(QStringLiteral("id"), id);
    if (!rec->contains(u"glowStatus"))
        rec->set(QStringLiteral("glowStatus"), false);
    if (auto g = m_glow.constFind(id); g != m_glow.constEnd())
        rec->set(QStringLiteral("glowStatus"), g.value());
    if (encoder)
        rec->set(QStringLiteral("hasVideoStream"), true);
    return *rec;
}

// --- field updates ------------------------------------------------------------

void FMSEndpoint::bulkSingleUpdate(const amf::Value &fieldUpdates)
{
    if (!b_UserHasConnected)
        return;
    const amf::Value &list = fieldUpdates.unwrapped();
    if (!list.isList()) {
        trace(QStringLiteral("FMSEndpoint bulkSingleUpdate: %1, not a list; ignored").arg(amf::typeName(list.type())));
        return;
    }
    QPointer<FMSEndpoint> self(this);
    for (const amf::Value &update : list.items()) {
        if (!self)
            return;
        singleUpdate(update);
    }
}

void FMSEndpoint::applyOwnRight(bool &right, const amf::Value &value, const QString &onEvent, const QString &offEvent,
                                bool depoEvent)
{
    const std::optional<bool> v = zeroOneValue(value);
    if (!v || *v == right)
        return;
    right = *v;
    const QString &type = right ? onEvent : offEvent;
    if (depoEvent)
        raise(DepoEvent(type, QStringLiteral("")));
    else
        raise(MeetingEvent(type));
}

void FMSEndpoint::singleUpdate(const amf::Value &fieldUpdate)
{
    const amf::Value &u = fieldUpdate.unwrapped();
    if (!u.isRecord() || !u[u"fieldName"].isString()) {
        trace(QStringLiteral("FMSEndpoint singleUpdate: %1 without a field name; ignored").arg(amf::typeName(u.type())));
        return;
    }
    const QString client = u[u"client"].toString();
    const QString field = u[u"fieldName"].toString();
    const amf::Value &value = u[u"fieldValue"];
    const bool own = !m_userID.isEmpty() && client == m_userID;

    // The user's own rights: only an update that names the user changes them.
    static const QStringList ownRights{"DownloadType", "CanDownload", "CanDownloadSubmitted", "CanExhibit",
                                       "ReceiveSteno", "ExportSteno", "ReceiveAudio", "ReceiveVideo", "HasGroupChat"};
    if (ownRights.contains(field)) {
        if (!own) {
            trace(QStringLiteral("FMSEndpoint singleUpdate %1 for %2, not the user: own rights unchanged").arg(field, client));
            return;
        }
        if (field == QLatin1String("DownloadType")) {
            s_DownloadRestrictType = value.toString();
            raise(DepoEvent(DepoEvent::DOWNLOAD_FILTER_CHANGED, s_DownloadRestrictType));
        } else if (field == QLatin1String("CanDownload")) {
            const std::optional<bool> v = zeroOneValue(value);
            if (v == false && canDownload) {
                canDownload = false;
                raise(MeetingEvent(MeetingEvent::DISABLE_DOWNLOAD));
            } else if (v == true && !canDownload) {
                canDownload = true;
                openFileShare();
                raise(MeetingEvent(MeetingEvent::ENABLE_DOWNLOAD));
            }
        } else if (field == QLatin1String("CanDownloadSubmitted")) {
            const std::optional<bool> v = zeroOneValue(value);
            if (v == false && canDownloadSubmitted) {
                canDownloadSubmitted = false;
                raise(DepoEvent(DepoEvent::DISABLE_DOWNLOAD_SUBMITTED, QStringLiteral("")));
            } else if (v == true && !canDownloadSubmitted) {
                canDownloadSubmitted = true;
                openFileShare();
                raise(DepoEvent(DepoEvent::ENABLE_DOWNLOAD_SUBMITTED, QStringLiteral("")));
            }
        } else if (field == QLatin1String("CanExhibit")) {
            applyOwnRight(canExhibit, value, DepoEvent::ENABLE_EXHIBIT, DepoEvent::DISABLE_EXHIBIT, true);
        } else if (field == QLatin1String("ReceiveSteno")) {
            bool steno = canReceiveSteno;
            const std::optional<bool> v = zeroOneValue(value);
            if (v && *v != steno) {
                canReceiveSteno = *v;
                raise(DepoEvent(*v ? DepoEvent::ENABLE_STENO : DepoEvent::DISABLE_STENO, QStringLiteral("")));
            }
        } else if (field == QLatin1String("ExportSteno")) {
            applyOwnRight(canExportSteno, value, DepoEvent::ENABLE_STENO_EXPORT, DepoEvent::DISABLE_STENO_EXPORT, true);
        } else if (field == QLatin1String("HasGroupChat")) {
            applyOwnRight(canGroupChat, value, DepoEvent::ENABLE_GROUP_CHAT, DepoEvent::DISABLE_GROUP_CHAT, true);
        } else if (isDeposition()) {
            const bool audio = field == QLatin1String("ReceiveAudio");
            bool &right = audio ? canReceiveAudio : canReceiveVideo;
            const std::optional<bool> v = zeroOneValue(value);
            if (!v || *v == right)
                return;
            right = *v;
            if (audio)
                updateStreamPermissions(false, false, *v, !*v);
            else
                updateStreamPermissions(*v, !*v, false, false);
        }
        return;
    }

    if (field == QLatin1String("hasMicrophoneStream") || field == QLatin1String("HasVOIP")) {
        if (!own)
            return;
        const bool f = flagValue(value);
        canToggleMic = f;
        setOwnPermission(QStringLiteral("hasSWAudio"), f);
        raise(MeetingEvent(MeetingEvent::MICROPHONE_STATUS_CHANGE, SessionEvent::flagText(f)));
        if (!f)
            stopAudioStream();
    } else if (field == QLatin1String("hasSWAudio")) {
        amf::Value *rec = record(client);
        if (!rec) {
            trace(QStringLiteral("FMSEndpoint singleUpdate hasSWAudio for unknown participant %1").arg(client));
            return;
        }
        const bool f = flagValue(value);
        setPermission(*rec, QStringLiteral("hasSWAudio"), f);
        if (!own)
            return;
        if (!f)
            stopAudioStream();
        // Every mute counts, a host's included.
        raiseMuteChange();
    } else if (field == QLatin1String("HasVideo")) {
        if (!own)
            return;
        const bool f = flagValue(value);
        canToggleCam = f;
        setOwnPermission(QStringLiteral("hasSWVideo"), f);
        raise(MeetingEvent(MeetingEvent::WEBCAM_STATUS_CHANGE, SessionEvent::flagText(f)));
        if (!f)
            stopVideoStream();
    } else if (field == QLatin1String("hasSWVideo")) {
        if (!own)
            return;
        const bool f = flagValue(value);
        setOwnPermission(QStringLiteral("hasSWVideo"), f);
        if (hasVideo && f) {
            canToggleCam = true;
            if (isStandard() && initCamOn)
                sendVideoStream();
            raise(MeetingEvent(MeetingEvent::WEBCAM_STATUS_CHANGE, SessionEvent::flagText(true)));
        } else {
            stopVideoStream();
            raise(MeetingEvent(MeetingEvent::WEBCAM_STATUS_CHANGE, SessionEvent::flagText(false)));
        }
    } else if (field == QLatin1String("hasVideoStream")) {
        const bool f = flagValue(value);
        if (own && camMuted && f)
            sendVideoStream();
        amf::Value *rec = record(client);
        if (!rec) {
            trace(QStringLiteral("FMSEndpoint singleUpdate hasVideoStream for unknown participant %1").arg(client));
            return;
        }
        const bool had = (*rec)[u"hasVideoStream"].toBool();
        if (had && !f) {
            rec->set(QStringLiteral("hasVideoStream"), false);
            raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, client));
        } else if (!had && f) {
            rec->set(QStringLiteral("hasVideoStream"), true);
            if (!stream(client))
                subStream(client);
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, client));
        }
    } else if (field == QLatin1String("isTransmittingAudio")) {
        const QString name = translateFMLEStream(client);
        raise(MeetingEvent(flagValue(value) ? MeetingEvent::WEBCAM_VOIP_STARTED : MeetingEvent::WEBCAM_VOIP_ENDED, name));
    } else if (field == QLatin1String("StreamFMLE_Start")) {
        const QString name = value.toString();
        const amf::Value *rec = record(client);
        if (!rec || name.isEmpty() || own) {
            trace(QStringLiteral("FMSEndpoint singleUpdate StreamFMLE_Start for unknown participant %1").arg(client));
            return;
        }
        m_liveEncoderStreams.insert(name, client);
        addIncomingStream((*rec)[u"UserName"].toString(), name, orderOf((*rec)[u"ConnOrder"]));
        subStream(name);
        if (!b_processingReceiveInitMeetVars)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, name));
    } else if (field == QLatin1String("StreamFMLE_Stop")) {
        const QString name = value.toString();
        m_liveEncoderStreams.remove(name);
        removeIncomingStream(name);
        if (!b_processingReceiveInitMeetVars)
            raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, name));
    } else if (!own) {
        if (client.isEmpty()) {
            trace(QStringLiteral("FMSEndpoint singleUpdate %1 without a participant; ignored").arg(field));
            return;
        }
        QPointer<FMSEndpoint> self(this);
        callFMServer(QStringLiteral("getSingleUser"),
                     AnswerHandler{[self](const amf::Value &result) {
                                       if (self)
                                           self->updateSingleUser(result);
                                   },
                                   {}},
                     {client});
    }
}

// --- identifier updates -------------------------------------------------------

void FMSEndpoint::receiveUpdateUser(const amf::Value &, const amf::Value &userUpdate)
{
    const amf::Value &u = userUpdate.unwrapped();
    if (!u.isRecord()) {
        trace(QStringLiteral("FMSEndpoint receiveUpdateUser: %1, not a record; ignored").arg(amf::typeName(u.type())));
        return;
    }
    const QString identifier = u[u"Identifier"].toString();
    const bool own = !m_userID.isEmpty() && u[u"AffectedUser"].toString() == m_userID;
    if (identifier == QLatin1String("Move Users")) {
        const QList<amf::Value> &moved = u[u"Users"].unwrapped().items();
        if (std::any_of(moved.cbegin(), moved.cend(), [this](const amf::Value &v) { return v.toString() == m_userID; }))
            raise(MeetingEvent(MeetingEvent::USERS_MOVE, u[u"MoveTo"].toString()));
        if (own)
            receiveSetPermissions(u);
    } else if (identifier == QLatin1String("Set Permissions")) {
        if (own)
            receiveSetPermissions(u);
    } else if (identifier == QLatin1String("Update Audio")) {
        if (!own)
            return;
        if (u.contains(u"MicVolume") && userMicrophone) {
            const double gain = numberValue(u[u"MicVolume"]);
            if (!std::isnan(gain) && userMicrophone->property("gain").toDouble() != gain) {
                userMicrophone->setProperty("gain", gain);
                raise(MeetingEvent(MeetingEvent::MICROPHONE_VOLUME_CHANGE, u[u"MicVolume"].toString()));
            }
        }
        if (u.contains(u"MicMuted")) {
            const bool muted = flagValue(u[u"MicMuted"]);
            if (muted)
                stopAudioStream();
            userMuted = muted;
            raiseMuteChange();
            setOwnPermission(QStringLiteral("micMuted"), muted);
            callFMServer(QStringLiteral("sendUpdateSelf"), std::nullopt, {ownRecord()});
        }
    } else if (identifier == QLatin1String("Lock Audio")) {
        if (!own)
            return;
        const amf::Value &lock = u[u"LockAudio"];
        if (lock.isBool() || lock.toString() == QLatin1String("true") || lock.toString() == QLatin1String("false")) {
            if (flagValue(lock))
                sendAudioStream();
            else
                stopAudioStream();
        }
    } else if (identifier == QLatin1String("Update Video")) {
        receiveUpdateVideo(u);
    } else {
        trace(QStringLiteral("FMSEndpoint receiveUpdateUser: unknown identifier \"%1\"").arg(identifier));
    }
}

void FMSEndpoint::receiveSetPermissions(const amf::Value &u)
{
    const auto flag = [&u](const char16_t *key) { return flagValue(u[key]); };
    const bool video = flag(u"ReceiveVideo"), audio = flag(u"ReceiveAudio"), download = flag(u"DownloadFile");
    const bool exhibitRight = flag(u"CanExhibit"), submitted = flag(u"CanDownloadSubmitted");
    const bool videoGranted = !canReceiveVideo && video, videoWithdrawn = canReceiveVideo && !video;
    const bool audioGranted = !canReceiveAudio && audio, audioWithdrawn = canReceiveAudio && !audio;
    const bool downloadGranted = !canDownload && download, downloadWithdrawn = canDownload && !download;
    const bool exhibitGranted = !canExhibit && exhibitRight, exhibitWithdrawn = canExhibit && !exhibitRight;
    const bool submittedGranted = !canDownloadSubmitted && submitted, submittedWithdrawn = canDownloadSubmitted && !submitted;
    canChat = flag(u"Chat");
    canCompShare = flag(u"CompShare");
    canNoteboard = flag(u"Noteboard");
    canReceiveAudio = audio;
    canReceiveVideo = video;
    canRecord = flag(u"Record");
    canVTL = flag(u"VTL");
    canVidLayout = flag(u"VidLayout");
    canVidPlayer = flag(u"VidPlayer");
    canWhiteboard = flag(u"Whiteboard");
    canDownload = download;
    canDownloadSubmitted = submitted;
    canExhibit = exhibitRight;
    updateStreamPermissions(videoGranted, videoWithdrawn, audioGranted, audioWithdrawn);
    if (downloadGranted) {
        openFileShare();
        raise(MeetingEvent(MeetingEvent::ENABLE_DOWNLOAD));
    }
    if (downloadWithdrawn)
        raise(MeetingEvent(MeetingEvent::DISABLE_DOWNLOAD));
    if (exhibitGranted)
        raise(DepoEvent(DepoEvent::ENABLE_EXHIBIT, QStringLiteral("")));
    if (exhibitWithdrawn)
        raise(DepoEvent(DepoEvent::DISABLE_EXHIBIT, QStringLiteral("")));
    if (submittedGranted)
        raise(DepoEvent(DepoEvent::ENABLE_DOWNLOAD_SUBMITTED, QStringLiteral("")));
    if (submittedWithdrawn)
        raise(DepoEvent(DepoEvent::DISABLE_DOWNLOAD_SUBMITTED, QStringLiteral("")));
}

void FMSEndpoint::receiveUpdateVideo(const amf::Value &u)
{
    const QString affected = u[u"AffectedUser"].toString();
    if (affected == QLatin1String("ALL")) {
        const bool mobile = u.contains(u"MobileVideoProfile")
                         && u[u"Meet_MobileVideoProfile"].toString() != QLatin1String("0");
        const amf::Value profile = mobile ? u[u"MobileVideoProfile"] : u[u"VideoProfile"];
        const QStringList ids = o_AllUsers.keys();
        for (const QString &id : ids) {
            setPermission(o_AllUsers[id], QStringLiteral("VideoProfile"), profile);
            raise(MeetingEvent(MeetingEvent::VIDEO_PROFILE_CHANGED, id));
        }
    } else if (amf::Value *rec = record(affected)) {
        const amf::Value profile = u[u"VideoProfile"];
        const amf::Value current = (*rec)[u"Permissions"][u"VideoProfile"];
        if (!current.isRecord() || current[u"VProfile_ID"] != profile[u"VProfile_ID"]) {
            setPermission(*rec, QStringLiteral("VideoProfile"), profile);
            raise(MeetingEvent(MeetingEvent::VIDEO_PROFILE_CHANGED, affected));
        }
    } else {
        trace(QStringLiteral("FMSEndpoint Update Video for unknown participant %1").arg(affected));
    }
    if (affected == QLatin1String("ALL") || (!m_userID.isEmpty() && affected == m_userID))
        updateCameraSettings();
}

// --- receiving and departures -------------------------------------------------

bool FMSEndpoint::isHostStream(const QString &streamName) const
{
    // A stream without a record of its own (the demo video, a live encoder)
    // counts as no host's, and the receive rights never hold it off.
    auto it = o_AllUsers.constFind(streamName);
    return it != o_AllUsers.constEnd() && it.value()[u"IsHost"].toBool();
}

void FMSEndpoint::updateStreamPermissions(bool videoOn, bool videoOff, bool audioOn, bool audioOff)
{
    if (!videoOn && !videoOff && !audioOn && !audioOff)
        return;
    const QList<amf::Value> entries = m_incomingStreams;
    for (const amf::Value &entry : entries) {
        const QString stream = entry[u"stream"].toString();
        if (stream.isEmpty() || !o_AllUsers.contains(stream) || (isHostStream(stream) && !isDeposition()))
            continue;
        if (audioOn || audioOff)
            muteIncomingAudioStream(stream, audioOff);
        if (videoOn)
            raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, stream));
        if (videoOff)
            raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, stream));
    }
}

void FMSEndpoint::muteIncomingAudioStream(const QString &streamName, bool mute)
{
    rtmp::Stream *s = stream(streamName);
    if (!s) {
        trace(QStringLiteral("FMSEndpoint muteIncomingAudioStream: no incoming stream %1").arg(streamName));
        return;
    }
    if (!canReceiveAudio && o_AllUsers.contains(streamName) && (!isHostStream(streamName) || isDeposition()))
        mute = true;
    s->receiveAudio(!mute);
}

void FMSEndpoint::muteIncomingVideoStream(const QString &streamName, bool mute)
{
    rtmp::Stream *s = stream(streamName);
    if (!s) {
        trace(QStringLiteral("FMSEndpoint muteIncomingVideoStream: no incoming stream %1").arg(streamName));
        return;
    }
    if (!canReceiveVideo && o_AllUsers.contains(streamName) && (!isHostStream(streamName) || isDeposition()))
        mute = true;
    s->receiveVideo(!mute);
}

void FMSEndpoint::deleteUser(const amf::Value &userID, const amf::Value &)
{
    if (!b_UserHasConnected)
        return;
    const QString id = userID.toString();
    if (id.isEmpty()) {
        trace(QStringLiteral("FMSEndpoint deleteUser without a user id; ignored"));
        return;
    }
    removeIncomingStream(id);
    for (qsizetype i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i)[u"data"].toString() == id) {
            m_users.removeAt(i);
            break;
        }
    }
    updateChatGroupMembers();
    closeStream(id);
    if (id != m_userID) {
        o_AllUsers.remove(id);
        m_glow.remove(id);
    }
    raise(MeetingEvent(MeetingEvent::USERS_REFRESH_ALL));
    raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, id));
}

void FMSEndpoint::sendAudioVolume(const amf::Value &userIDs)
{
    const double gain = userMicrophone ? userMicrophone->property("gain").toDouble() : 0;
    const amf::Value report = amf::Value::record({{"fromUserID", m_userID},
                                                  {"fromUserName", userName},
                                                  {"micVolume", gain},
                                                  {"audioType", "headset"},
                                                  {"audioLocked", !muteState()},
                                                  {"hasAEC", false}});
    const amf::Value targets = userIDs.unwrapped().isList() ? userIDs.unwrapped() : amf::Value::list();
    callFMServer(QStringLiteral("remoteFunction"), std::nullopt,
                 {targets, QStringLiteral("receiveAudioVolume"), amf::Value::list({report})});
}
