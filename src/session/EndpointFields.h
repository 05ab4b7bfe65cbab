#pragma once
// The endpoint's public fields with their defaults. The joiners set most of
// them before connect; the meeting's later calls change them. The connect
// object is built from these values at each attempt.
#include "amf/AmfValue.h"
#include "session/ObservableFlag.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace session {

struct EndpointFields {
    bool canHost = false;
    bool canReceiveAudio = false;
    bool canReceiveVideo = false;
    ObservableFlag canReceiveSteno{false};
    bool canExportSteno = false;
    bool canExhibit = false;
    bool canDownload = false;
    bool canDownloadSubmitted = false;
    QString s_DownloadRestrictType;
    bool canChat = false;
    bool canGroupChat = false;
    bool canNoteboard = false;
    bool canVTL = false;
    bool canCompShare = false;
    bool canRecord = false;
    bool canVidLayout = false;
    bool canVidPlayer = false;
    bool canWhiteboard = false;
    bool canSurveys = false;
    bool canToggleMic = true;
    bool canToggleCam = true;
    bool canVidOptions = true;
    bool canUserList = true;
    bool canShowGuests = true;
    QString domainName;
    bool hasVideo = false;
    bool hasMic = false;
    int meetingID = 0;
    bool initMicOn = false;
    bool micMuted = true;
    bool guestMuted = false;
    bool guestFLVMuted = false;
    bool userMuted = false;
    bool initCamOn = true;
    bool camMuted = true;
    bool camPaused = false;
    double camBandwidth = 0;
    QString clientVersion = QStringLiteral("3.2");
    bool autoHideUserNames = false;
    QString userName = QStringLiteral("MobileUser");
    QString userEmail;
    QString userPassword;      // never traced
    QString userPHPSessionID;  // never traced
    QPointer<QObject> userCamera;
    QPointer<QObject> userMicrophone;
    bool restrictVideoToHost = false;
    bool restrictAudioToHost = false;
    QString notification;
    QString meetingType = QStringLiteral("Standard");
    QString witness;
    QString dsKey;
    int chatGroupID = 0;
    // The key's validation named no chat group: the connect record carries
    // no "chatGroupID" and the group has no members (group 0 is the
    // stream managers', not "none").
    bool noChatGroup = false;
    QString chatGroupName;
    QString meetingName;
    bool isDemo = false;
    bool isDemoStenoPlaying = false;
    bool isDemoStenoEnabled = false;
    bool isDemoVideoPlaying = false;
    bool isDemoVideoPaused = false;
    bool isDemoVideoMuted = false;
    QList<amf::Value> chatGroupMembers; // UserListEntry records

    bool isDeposition() const { return meetingType == QLatin1String("Deposition"); }
    bool isStandard() const { return meetingType == QLatin1String("Standard"); }
};

} // namespace session
