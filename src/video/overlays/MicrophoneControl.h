#pragma once
// The microphone control of both meeting kinds: an on/off toggle of the own
// audio and the microphone's gain slider (0 to 100, the scale of the
// microphone and of a host's volume setting). The user's switch sends or
// stops the own audio; the slider sets the gain and the user's `gain`
// setting. The endpoint's "MicrophoneMuteChange", "MicrophoneVolumeChange"
// and "MicrophoneLockChange" move the toggle and the slider without sending
// anything. The standard meeting's panel also honours the mute a shared web
// video puts on the participants (`guestFLVMuted`).
#include "ui/View.h"

#include <QPointer>

class FMSEndpoint;
class QLabel;
namespace ui {
class Slider;
class ToggleSwitch;
}

namespace video {

class MicrophoneControl : public ui::View {
    Q_OBJECT
public:
    MicrophoneControl(const QString &className, bool honourWebVideoMute, QWidget *parent = nullptr);
    ~MicrophoneControl() override;

    QLabel *lbl_Heading;
    ui::ToggleSwitch *ts_Mic;
    ui::Slider *hs_MicGain;
    // The per-frame level hook, attached while the toggle shows on.
    bool levelMeterAttached() const { return m_meter; }

    // The user's switch and slider (what a click and a drag do).
    void handleMicToggle(bool on);
    void changeGain(double gain);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void onAdd();
    bool mutedByOthers() const;
    void applyToggleEnabled();
    void showOn();
    int currentGain() const;
    void updateLevelMeter() {}

    bool m_honourWebVideo;
    bool m_added = false;
    bool m_meter = false;
    QPointer<FMSEndpoint> m_endpoint;
};

} // namespace video
