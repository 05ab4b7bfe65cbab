// Stand-ins for the standard meeting's camera and microphone panels until
// the video subsystem lands: each shows its name and the endpoint's device
// state at its own fixed size, so that the base screen's right-edge panels,
// the host login in front of them and their toggling work end to end. The
// camera panel's layout button is the real one: it opens the layout picker.
#include "session/FMSEndpoint.h"
#include "shell/StandInScreen.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/ViewRegistry.h"
#include "video/overlays/VideoLayoutSelection.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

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

QString layoutLabel()
{
    const FMSEndpoint *ep = endpoint();
    return QStringLiteral("Layout: ") + (ep ? ep->videoLayout() : QString());
}

// The camera panel with its layout button: a press opens the picker in a
// modal callout at the button (a press while one is held closes it if still
// open, and forgets it); when the callout closes the button shows the
// endpoint's layout.
class CamControlsStandIn : public DevicePanelStandIn {
public:
    CamControlsStandIn(Details details)
        : DevicePanelStandIn(QStringLiteral("kv3.overlays.CamControls"), QSize(370, 250), std::move(details))
    {
        btn_Layout = new QPushButton(layoutLabel(), this);
        btn_Layout->setObjectName(QStringLiteral("btn_Layout"));
        static_cast<QVBoxLayout *>(layout())->addWidget(btn_Layout, 0, Qt::AlignHCenter);
        QObject::connect(btn_Layout, &QPushButton::clicked, this, [this] { toggleLayouts(); });
    }

private:
    void toggleLayouts()
    {
        if (co_Layouts) {
            if (co_Layouts->isOpen())
                co_Layouts->close(false);
            co_Layouts = nullptr;
            return;
        }
        auto *callout = new ui::Callout;
        callout->setObjectName(QStringLiteral("co_Layouts"));
        auto *picker = new kv3::overlays::VideoLayoutSelection;
        picker->setCaller(callout);
        callout->setContent(picker);
        QObject::connect(callout, &ui::Popup::closed, btn_Layout, [this] { btn_Layout->setText(layoutLabel()); });
        co_Layouts = callout;
        callout->open(btn_Layout, true);
    }

    QPushButton *btn_Layout;
    QPointer<ui::Callout> co_Layouts;
};

const bool registered = [] {
    ui::ViewRegistry::instance().add(QStringLiteral("kv3.overlays.CamControls"), [] {
        return new CamControlsStandIn([] {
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
