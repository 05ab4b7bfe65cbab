/*
 * Builds the list of meeting event type texts, for code that walks them instead of naming
 * constants one by one. It is kept by hand: a constant declared in the header appears in the list
 * only once it is named here.
 */
#include "session/MeetingEvent.h"

namespace session {

const QStringList &MeetingEvent::allTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList types{
        MICROPHONE_STATUS_CHANGE,
        MICROPHONE_VOLUME_CHANGE,
        MICROPHONE_MUTE_CHANGE,
        MICROPHONE_LOCK_CHANGE,
        RECORDING_DELAY,
        RECORDING_STATUS,
        WEBCAM_STATUS_CHANGE,
        WEBCAM_REFRESH_ALL,
        WEBCAM_LAYOUT_CHANGE,
        WEBCAM_NEW,
        WEBCAM_DELETE,
        WEBCAM_PAUSED,
        WEBCAM_VOIP_STARTED,
        WEBCAM_VOIP_ENDED,
        VIDEO_PROFILE_CHANGED,
        VIDEO_PROFILE_DEFAULT_CHANGED,
        USERS_REFRESH_ALL,
        USERS_CHANGE_NAME,
        USERS_NEW,
        USERS_MOVE,
        HOST_LOGIN_STATUS,
        SWITCH_VIEW,
        CHAT_NEW,
        PRIVATE_CHAT_NEW,
        ALERT_NEW,
        CLEAR_CHAT,
        CLEAR_ALERTS,
        CHAT_GROUP_CHANGED,
        NAVIGATION_OPTIONS_CHANGE,
        ERROR_CONNECTION_REJECTED,
        ERROR_CONNECTION_DENIED,
        ERROR_CONNECTION_TERMINATED,
        DOWNLOAD_LIST_CHANGED,
        DISABLE_DOWNLOAD,
        ENABLE_DOWNLOAD,
        ERROR_CONNECTION_FAILED,
    };
    return types;
}

} // namespace session
