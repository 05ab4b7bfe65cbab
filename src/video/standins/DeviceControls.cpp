// Stand-ins for the standard meeting's camera and microphone panels until
// the video subsystem lands: each shows its name and the endpoint's device
// state at its own fixed size, so that the base screen's right-edge panels,
// the host login in front of them and their toggling work end to end.
#include "session/FMSEndpoint.h"
#include "shell/StandInScreen.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/ViewRegistry.h"

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

class DevicePanelStandIn : public StandInScreen {
public:
    DevicePanelStandIn(const QString &className, QSize size, Details details) : StandInScreen(className, std::move(details))
    {
        setFixedSize(size);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
        setPalette(pal);
    }
};

FMSEndpoint *endpoint()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    return app ? app->o_MediaServer : nullptr;
}

const bool registered = [] {
    ui::ViewRegistry::instance().add(QStringLiteral("kv3.overlays.CamControls"), [] {
        return new DevicePanelStandIn(QStringLiteral("kv3.overlays.CamControls"), QSize(370, 250), [] {
            const FMSEndpoint *ep = endpoint();
            return ep ? QStringLiteral("camera on: %1, may switch: %2, layout: %3")
                            .arg(flag(!ep->camMuted), flag(ep->canToggleCam), ep->videoLayout())
                      : QString();
        });
    });
    ui::ViewRegistry::instance().add(QStringLiteral("kv3.overlays.MicControls"), [] {
        return new DevicePanelStandIn(QStringLiteral("kv3.overlays.MicControls"), QSize(610, 200), [] {
            const FMSEndpoint *ep = endpoint();
            return ep ? QStringLiteral("microphone: %1, sending: %2, may switch: %3")
                            .arg(flag(ep->hasMic), flag(!ep->micMuted), flag(ep->canToggleMic))
                      : QString();
        });
    });
    return true;
}();

} // namespace
