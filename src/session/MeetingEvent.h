/*
 * Defines the event object that carries meeting news as a type text plus a text payload, with a
 * sender id for private chat lines. An event is made with one of the type constants; a receiver
 * compares type() from the base class with the same constants, then reads data. The bubbling and
 * cancelable marks cannot be chosen here: both constructors pass only the type on, so the base's
 * defaults of true apply.
 */
#pragma once
// Meeting-wide and standard-meeting events of the endpoint; text payload.
#include "session/SessionEvent.h"

#include <QStringList>

namespace session {

// Owns its strings, so a copy of an event does not depend on the code that raised it. The type has
// no setter, while data and senderID are public and can be changed by whoever holds a non-const
// event.
class MeetingEvent : public SessionEvent {
public:
    // The text, not the constant's name, identifies an event, and the two can differ: this one is
    // "MicrophoneStatus", without "Change". Texts must stay distinct, or receivers could not tell
    // the events apart. Code that spells a text out instead of using the constant stops matching
    // when the text is changed here.
    static inline const QString MICROPHONE_STATUS_CHANGE = QStringLiteral("MicrophoneStatus");
    static inline const QString MICROPHONE_VOLUME_CHANGE = QStringLiteral("MicrophoneVolumeChange");
    static inline const QString MICROPHONE_MUTE_CHANGE = QStringLiteral("MicrophoneMuteChange");
    static inline const QString MICROPHONE_LOCK_CHANGE = QStringLiteral("MicrophoneLockChange");
    static inline const QString RECORDING_DELAY = QStringLiteral("RecordingDelay");
    static inline const QString RECORDING_STATUS = QStringLiteral("RecordingStatus");
    static inline const QString WEBCAM_STATUS_CHANGE = QStringLiteral("WebcamStatus");
    static inline const QString WEBCAM_REFRESH_ALL = QStringLiteral("WebcamRefreshAll");
    static inline const QString WEBCAM_LAYOUT_CHANGE = QStringLiteral("WebcamLayoutChange");
    static inline const QString WEBCAM_NEW = QStringLiteral("WebcamNew");
    static inline const QString WEBCAM_DELETE = QStringLiteral("WebcamDelete");
    static inline const QString WEBCAM_PAUSED = QStringLiteral("WebcamPaused");
    static inline const QString WEBCAM_VOIP_STARTED = QStringLiteral("WebcamVoipStarted");
    static inline const QString WEBCAM_VOIP_ENDED = QStringLiteral("WebcamVoipEnded");
    static inline const QString VIDEO_PROFILE_CHANGED = QStringLiteral("VideoProfileChanged");
    static inline const QString VIDEO_PROFILE_DEFAULT_CHANGED = QStringLiteral("VideoProfileDefaultChanged");
    static inline const QString USERS_REFRESH_ALL = QStringLiteral("UsersRefreshAll");
    static inline const QString USERS_CHANGE_NAME = QStringLiteral("UsersChangeName");
    static inline const QString USERS_NEW = QStringLiteral("UsersNew");
    static inline const QString USERS_MOVE = QStringLiteral("UsersMove");
    static inline const QString HOST_LOGIN_STATUS = QStringLiteral("HostLoginStatus");
    // The server's "Set Permissions" for this user was applied (any right may have changed).
    static inline const QString PERMISSIONS_CHANGED = QStringLiteral("PermissionsChanged");
    static inline const QString SWITCH_VIEW = QStringLiteral("SwitchView");
    static inline const QString CHAT_NEW = QStringLiteral("ChatNew");
    // Only the three-argument constructor fills senderID; a line raised with the shorter one
    // leaves it empty, so a receiver must accept both.
    static inline const QString PRIVATE_CHAT_NEW = QStringLiteral("PrivateChatNew");
    static inline const QString ALERT_NEW = QStringLiteral("AlertNew");
    static inline const QString CLEAR_CHAT = QStringLiteral("ClearChat");
    static inline const QString CLEAR_ALERTS = QStringLiteral("ClearAlerts");
    static inline const QString CHAT_GROUP_CHANGED = QStringLiteral("ChatGroupChanged");
    static inline const QString NAVIGATION_OPTIONS_CHANGE = QStringLiteral("NavigationOptionsChange");
    static inline const QString ERROR_CONNECTION_REJECTED = QStringLiteral("ErrorConnectionRejected");
    static inline const QString ERROR_CONNECTION_DENIED = QStringLiteral("ErrorConnectionDenied");
    static inline const QString ERROR_CONNECTION_TERMINATED = QStringLiteral("ErrorConnectionTerminated");
    static inline const QString DOWNLOAD_LIST_CHANGED = QStringLiteral("DownloadListChanged");
    static inline const QString DISABLE_DOWNLOAD = QStringLiteral("DisableDownload");
    static inline const QString ENABLE_DOWNLOAD = QStringLiteral("EnableDownload");
    // Every address of the fallback order failed (raised right after the
    // application was told); no data.
    static inline const QString ERROR_CONNECTION_FAILED = QStringLiteral("ErrorConnectionFailed");

    // Explicit, so that a plain text is not turned into an event by accident. In
    // data(std::move(data)) the outer name is the member and the inner one the parameter.
    explicit MeetingEvent(const QString &type, QString data = QStringLiteral("")) : SessionEvent(type), data(std::move(data)) {}
    // A private chat line with the sender's user id, where the server names it.
    MeetingEvent(const QString &type, QString data, QString senderID)
        : SessionEvent(type), data(std::move(data)), senderID(std::move(senderID)) {}

    // Flags and numbers travel here as text, for which the base offers flagText, numberText and
    // integerText.
    QString data;
    QString senderID; // "" unless the server named the sender of a private line

    // Every type text of the class, in declaration order.
    static const QStringList &allTypes();
};

} // namespace session
