// Stand-in for the deposition screen until the deposition-screen subsystem
// lands: it shows the joined meeting's name and the user's chat group.
#include "session/FMSEndpoint.h"
#include "shell/StandInScreen.h"
#include "shell/meetingApp_Tellarion_Android.h"

namespace {
const bool registered = [] {
    StandInScreen::registerStandIn(QStringLiteral("com.brevaxis.views.TranscriptHorizontal"), [] {
        auto *app = meetingApp_Tellarion_Android::instance();
        if (!app || !app->o_MediaServer)
            return QStringLiteral("no meeting");
        const FMSEndpoint &ep = *app->o_MediaServer;
        return QStringLiteral("meeting \"%1\" (%2), user \"%3\", chat group \"%4\"")
            .arg(ep.meetingName, ep.meetingType, ep.userName, ep.chatGroupName);
    });
    return true;
}();
} // namespace
