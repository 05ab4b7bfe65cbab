#pragma once
// The standard meeting's camera panel (370 by 250, at the base screen's right
// edge): the on/off toggle of the own video (no recording check here), the
// check box for the front camera mirroring `usefrontcamera`, and the layout
// button, "Layout: " and the endpoint's style, that opens the layout picker
// in a modal pop-over anchored to it. Changing the camera while the toggle
// shows on sends the video again, so the webcams screen shows the new camera
// in the own tile.
#include "ui/Callout.h"
#include "ui/View.h"

#include <QPointer>

class FMSEndpoint;
class QCheckBox;
class QPushButton;
namespace ui {
class Callout;
class ToggleSwitch;
}

namespace kv3::overlays {

class CamControls : public ui::View {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("kv3.overlays.CamControls");
    CamControls();

    ui::ToggleSwitch *ts_Cam;
    QCheckBox *chk_useFront;
    QPushButton *btn_Layout;
    ui::Callout *layoutCallout() const { return m_layoutCallout; }

    void updateCurrentLayout();
    // The user's switch, check box and button (what a click does).
    void handleCamToggle(bool on);
    void changeCameraLocation(bool front);
    void click_Layout();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void onAdd();

    QPointer<FMSEndpoint> m_endpoint;
    QPointer<ui::Callout> m_layoutCallout;
    bool m_added = false;
};

} // namespace kv3::overlays
