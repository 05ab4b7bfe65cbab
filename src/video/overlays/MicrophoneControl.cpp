/*
 * Keeps a microphone switch and a gain slider in step with the endpoint in both directions. The
 * first show registers listeners for the endpoint's mute, volume and lock events and then sets the
 * starting state. The user's switch starts or stops the audio stream, and the slider writes to the
 * microphone and the settings. Whether the switch may be used at all is worked out again from the
 * endpoint's flags on each mute event.
 */
#include "MicrophoneControl.h"

#include "media/AudioInput.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Slider.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

using session::MeetingEvent;

namespace video {

namespace {
// Null without an endpoint, without a microphone, or when the object held is not an AudioInput, so
// callers must test the result.
media::AudioInput *microphoneOf(const FMSEndpoint *ep)
{
    return ep ? qobject_cast<media::AudioInput *>(ep->userMicrophone.data()) : nullptr;
}
} // namespace

MicrophoneControl::MicrophoneControl(const QString &className, bool honourWebVideoMute, QWidget *parent)
    : ui::View(className, parent), m_honourWebVideo(honourWebVideoMute)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    lbl_Heading = new QLabel(QStringLiteral("Microphone"), this);
    column->addWidget(lbl_Heading);
    auto *row = new QHBoxLayout;
    ts_Mic = new ui::ToggleSwitch(this);
    ts_Mic->setObjectName(QStringLiteral("ts_Mic"));
    hs_MicGain = new ui::Slider(Qt::Horizontal, this);
    hs_MicGain->setObjectName(QStringLiteral("hs_MicGain"));
    hs_MicGain->setRange(0, 100, 1);
    hs_MicGain->setEnabled(false);
    hs_MicGain->setMinimumWidth(160);
    row->addWidget(ts_Mic);
    row->addWidget(hs_MicGain, 1);
    column->addLayout(row);
    // clicked, not toggled: a change made here from an event sends nothing.
    connect(ts_Mic, &QAbstractButton::clicked, this, &MicrophoneControl::handleMicToggle);
    connect(hs_MicGain, &ui::Slider::changed, this, &MicrophoneControl::changeGain);
    auto *app = meetingApp_Tellarion_Android::instance();
    m_endpoint = app ? app->o_MediaServer : nullptr;
}

MicrophoneControl::~MicrophoneControl()
{
    // The listeners capture this object, so they must go before it does. The guarded pointer is
    // null if the endpoint was destroyed first.
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
}

void MicrophoneControl::showEvent(QShowEvent *e)
{
    ui::View::showEvent(e);
    if (!m_added) {
        m_added = true;
        onAdd();
    }
}

// Uses the endpoint unchecked: callers make sure there is one. The web video's mute counts only if
// the constructor asked for it.
bool MicrophoneControl::mutedByOthers() const
{
    return m_endpoint->guestMuted || m_endpoint->userMuted || (m_honourWebVideo && m_endpoint->guestFLVMuted);
}

void MicrophoneControl::applyToggleEnabled()
{
    ts_Mic->setEnabled(!(mutedByOthers() || !m_endpoint->hasSWAudio() || !m_endpoint->canToggleMic));
}

int MicrophoneControl::currentGain() const
{
    const media::AudioInput *mic = microphoneOf(m_endpoint);
    return mic ? mic->gain() : 0;
}

// Shows the on state without sending audio, for changes that come from the endpoint;
// handleMicToggle is the path that also sends.
void MicrophoneControl::showOn()
{
    ts_Mic->setChecked(true);
    m_meter = true;
    hs_MicGain->setRealValue(currentGain());
    hs_MicGain->setEnabled(true);
}

void MicrophoneControl::onAdd()
{
    FMSEndpoint *ep = m_endpoint;
    if (!ep)
        return;
    // A mute turns the switch off; its end only makes the switch usable again where the other
    // conditions allow, and does not turn it back on.
    ep->listen<MeetingEvent>(MeetingEvent::MICROPHONE_MUTE_CHANGE, this, [this](const MeetingEvent &e) {
        if (e.data == u"true")
            ts_Mic->setChecked(false);
        applyToggleEnabled();
    });
    ep->listen<MeetingEvent>(MeetingEvent::MICROPHONE_VOLUME_CHANGE, this, [this](const MeetingEvent &e) {
        bool ok = false;
        const double gain = e.data.trimmed().toDouble(&ok);
        // The number parser also accepts "inf" and "nan", hence the second test. Text such as " 40
        // " moves the slider to 40, and "abc" leaves it alone.
        if (ok && std::isfinite(gain))
            hs_MicGain->setRealValue(gain);
    });
    ep->listen<MeetingEvent>(MeetingEvent::MICROPHONE_LOCK_CHANGE, this, [this](const MeetingEvent &e) {
        if (e.data == u"true") {
            showOn();
        } else {
            ts_Mic->setChecked(false);
        }
    });
    if (ep->hasMic && !ep->micMuted && !mutedByOthers())
        showOn();
    applyToggleEnabled();
}

void MicrophoneControl::handleMicToggle(bool on)
{
    FMSEndpoint *ep = m_endpoint;
    if (!ep)
        return;
    ts_Mic->setChecked(on);
    if (on) {
        m_meter = true;
        hs_MicGain->setRealValue(currentGain());
        hs_MicGain->setEnabled(true);
        ep->sendAudioStream();
    } else {
        m_meter = false;
        hs_MicGain->setRealValue(0);
        hs_MicGain->setEnabled(false);
        ep->stopAudioStream();
    }
}

void MicrophoneControl::changeGain(double gain)
{
    // Rounds to the nearest whole step, halves away from zero: 62.5 becomes 63. The setting is
    // stored even when there is no microphone to adjust.
    const int value = int(std::lround(gain));
    if (media::AudioInput *mic = microphoneOf(m_endpoint))
        mic->setGain(value);
    if (auto *app = meetingApp_Tellarion_Android::instance())
        app->setUserSetting(QStringLiteral("gain"), value);
}

} // namespace video
