// Participant updates: single fields, identifier updates ("Set Permissions",
// "Update Audio", "Lock Audio", "Update Video", "Move Users").
//
// Sounder than the plain rules: the user's own rights change only through an
// update that names the user (`client` or `AffectedUser` equal to the own
// id); the same update about someone else changes nothing for the user.
#include "session/FMSEndpoint.h"

#include "session/DepoEvent.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/ValueRules.h"

#include <algorithm>
#include <cmath>

using namespace session;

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
        addIncomingStream((*rec)[u"UserName"].toString(), name, numberOr((*rec)[u"ConnOrder"], 0));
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
    raise(MeetingEvent(MeetingEvent::PERMISSIONS_CHANGED));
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

