/*
 * Builds the list of web video command texts on the first call and returns the same list by
 * reference from then on.
 */
#include "session/WebVideoEvent.h"

namespace session {

const QStringList &WebVideoEvent::allTypes()
{
    static const QStringList types{
        VOLUME_CHANGE,
        POSITION_CHANGE,
        SIZE_CHANGE,
        VIDEO_PLAY,
        VIDEO_SLOW,
        VIDEO_PAUSE,
        VIDEO_STOP,
        VIDEO_STEP,
        VIDEO_MUTE,
        VIDEO_UNMUTE,
        VIDEO_CLOSE,
    };
    return types;
}

} // namespace session
