/*
 * Supplies the list of deposition event types, built once and then handed out by reference to
 * every caller.
 */
#include "session/DepoEvent.h"

namespace session {

const QStringList &DepoEvent::allTypes()
{
    // Filled on the first call, not at program start. The list is kept by hand, so a constant
    // added to the class must be added here too, in the same place in the order.
    static const QStringList types{
        ADD_LINE,
        RMV_LINE,
        CLEAR_STENO,
        RESIZE_STENO,
        ENABLE_STENO,
        DISABLE_STENO,
        ENABLE_STENO_EXPORT,
        DISABLE_STENO_EXPORT,
        ENABLE_GROUP_CHAT,
        DISABLE_GROUP_CHAT,
        DISABLE_EXHIBIT,
        ENABLE_EXHIBIT,
        BRIDGE_SECTIONAL_REPLACE,
        BRIDGE_GLOBAL_REPLACE,
        BEGIN_TECH_HELP,
        START_EXHIBIT,
        UPDATE_EXHIBIT,
        STOP_EXHIBIT,
        START_RECORDING,
        PAUSE_RECORDING,
        STOP_RECORDING,
        CLOSE_EXHIBIT,
        DOWNLOAD_FILTER_CHANGED,
        DISABLE_DOWNLOAD_SUBMITTED,
        ENABLE_DOWNLOAD_SUBMITTED,
        NEW_HOST_NOTIFICATION,
        IS_DEMO_CHANGED,
        DEMO_STENO_PLAYING,
        DEMO_STENO_STOPPED,
        DEMO_STENO_ENABLED,
        DEMO_STENO_DISABLED,
        DEMO_VIDEO_PLAYING,
        DEMO_VIDEO_PAUSED,
        DEMO_VIDEO_STOPPED,
        DEMO_VIDEO_MUTED,
        DEMO_VIDEO_UNMUTED,
    };
    return types;
}

} // namespace session
