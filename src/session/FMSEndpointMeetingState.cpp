// The meeting's key/value state as the server sends it, whole or in part.
// The endpoint keeps no copy of the record: each main key sets fields and
// raises events; its companion keys are read from the same record.
#include "session/FMSEndpoint.h"

#include "rtmp/Stream.h"
#include "session/DepoEvent.h"
#include "session/EndpointHost.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/ValueRules.h"
#include "session/WebVideoEvent.h"

#include <cmath>

using namespace session;

namespace {

QString numberText(const amf::Value &v)
{
    return SessionEvent::numberText(numberValue(v));
}

// For step and slow directions, which are sent as integers; numberText serves positions and
// volumes.
QString integerText(const amf::Value &v)
{
    return SessionEvent::integerText(numberValue(v));
}

// Seconds cut to whole ones; 0 for a missing or non-numeric value.
double wholeSeconds(const amf::Value &v)
{
    const double d = numberValue(v);
    // Cuts toward zero: 12.9 gives 12 and -3.7 gives -3. The test catches infinities as well as
    // not-a-number, so the result can be passed to seek.
    return std::isfinite(d) ? std::trunc(d) : 0;
}

} // namespace

// Walks through the record in its own order and acts on the main keys. Companion keys such as
// "Mute" or "VidSource" match no branch and are read by the main key they belong to. A main key
// that is missing leaves its fields untouched, which is what makes partial updates possible.
void FMSEndpoint::receiveUpdateMeetingState(const amf::Value &meetingState)
{
    // Held by value: a listener may send another state while this one runs.
    const amf::Value state = meetingState.unwrapped();
    if (!state.isRecord()) {
        trace(QStringLiteral("FMSEndpoint receiveUpdateMeetingState: %1, not a record; ignored")
                  .arg(amf::typeName(state.type())));
        return;
    }
    // The screen checks of every key use the screen active before the first one.
    const QString screen = m_host ? m_host->activeScreenName() : QString();
    // Guards the loop: a listener of one key's event may destroy the endpoint, and the test at the
    // top of each pass then stops before the next key uses a member.
    QPointer<FMSEndpoint> self(this);
    for (const auto &m : state.members()) {
        if (!self)
            return;
        const QString &key = m.first;
        const QString value = m.second.toString();
        if (key == QLatin1String("Alert")) {
            // Repeating the text already held raises nothing.
            if (value != notification) {
                raise(DepoEvent(DepoEvent::NEW_HOST_NOTIFICATION, value));
                notification = value;
            }
        } else if (key == QLatin1String("Audio")) {
            // "Mute" names the kind of change, not its direction. The companion key "Mute" decides
            // that: Audio "Mute" with Mute off lifts the guest mute.
            if (value != QLatin1String("Mute"))
                continue;
            guestMuted = flagValue(state[u"Mute"]);
            if (guestMuted)
                stopAudioStream();
            // Raised for lifting as well as for muting. This branch stops the audio but does not
            // start it again itself.
            raiseMuteChange();
        } else if (key == QLatin1String("Vistrel")) {
            // Gets the screen as it was before the first key, so a view switched by an earlier key
            // of this record does not affect its checks.
            applyVistrel(state, value, screen);
        } else if (key == QLatin1String("Whiteboard")) {
            // Entering again while the whiteboard is already on does not switch the view a second
            // time.
            if (value == QLatin1String("Enter Whiteboard") && !b_isWhiteboard) {
                b_isWhiteboard = true;
                gotoCurrentView();
            } else if (value == QLatin1String("Exit Whiteboard")) {
                b_isWhiteboard = false;
                // The flag is cleared in any case, but the view changes only for a user who is on
                // the whiteboard, so nobody is pulled away from another screen.
                if (screen == QLatin1String("WhiteboardView"))
                    gotoCurrentView();
            }
        } else if (key == QLatin1String("VideoPlayer")) {
            applyVideoPlayer(state, value, screen);
        } else if (key == QLatin1String("DemoText")) {
            if (value == QLatin1String("start")) {
                isDemoStenoPlaying = true;
                raise(DepoEvent(DepoEvent::DEMO_STENO_PLAYING, true));
            } else if (value == QLatin1String("stop")) {
                isDemoStenoPlaying = false;
                raise(DepoEvent(DepoEvent::DEMO_STENO_STOPPED, false));
            }
        } else if (key == QLatin1String("DemoVideo")) {
            applyDemoVideo(state, value);
        } else if (key == QLatin1String("DemoTextButton")) {
            // Any value other than "show" disables the button, and the event is raised each time
            // the key arrives.
            isDemoStenoEnabled = value == QLatin1String("show");
            raise(DepoEvent(isDemoStenoEnabled ? DepoEvent::DEMO_STENO_ENABLED : DepoEvent::DEMO_STENO_DISABLED,
                            isDemoStenoEnabled));
        } else if (key == QLatin1String("Exhibit")) {
            applyExhibit(state, value);
        } else if (key == QLatin1String("RecState")) {
            if (value == QLatin1String("stop")) {
                // The two flags are never both true after this branch: stop gives false and false,
                // start true and false, pause false and true. An unknown value changes neither.
                b_isDepoRecording = b_isDepoRecordingPaused = false;
                raise(DepoEvent(DepoEvent::STOP_RECORDING, value));
            } else if (value == QLatin1String("start")) {
                b_isDepoRecording = true;
                b_isDepoRecordingPaused = false;
                raise(DepoEvent(DepoEvent::START_RECORDING, value));
            } else if (value == QLatin1String("pause")) {
                b_isDepoRecording = false;
                b_isDepoRecordingPaused = true;
                raise(DepoEvent(DepoEvent::PAUSE_RECORDING, value));
            }
        }
    }
}

void FMSEndpoint::raiseMuteChange()
{
    // Reports the combined state, not the one cause that just changed: lifting guestMuted still
    // reports muted while userMuted is set.
    raise(MeetingEvent(MeetingEvent::MICROPHONE_MUTE_CHANGE, SessionEvent::flagText(muteState())));
}

// Starts or ends the share and settles what happens to the own camera. b_isVTLWebcamPaused
// remembers that the share paused it, so a camera the user had paused or muted is not switched on
// when the share ends.
void FMSEndpoint::applyVistrel(const amf::Value &state, const QString &value, const QString &screen)
{
    if (value == QLatin1String("VTL Start")) {
        b_isVTL = true;
        m_vtlVersion = state[u"VistrelVersion"].toString();
        m_vtlWidth = numberValue(state[u"UIWidth"]);
        m_vtlHeight = numberValue(state[u"UIHeight"]);
        playVTLStream(m_vtlVersion == QLatin1String("3"));
        // Version "3" needs both sizes before its screen can be shown. With "3" at 1280x0 the view
        // stays as it is, while any other version switches without looking at the sizes. b_isVTL
        // is set either way, so a later view change can still lead to "VTL".
        if (m_vtlVersion != QLatin1String("3") || (m_vtlWidth > 0 && m_vtlHeight > 0))
            gotoCurrentView();
        // The camera goes on sending if the own stream is the main video or all users are shown.
        // With own id "15", MainVideo "12" and ShowAllUsers off it is paused; a further "VTL
        // Start" with MainVideo "15" sends it again.
        const bool keepCamera = state[u"MainVideo"].toString() == m_userID || flagValue(state[u"ShowAllUsers"]);
        if (keepCamera) {
            if (b_isVTLWebcamPaused) {
                b_isVTLWebcamPaused = false;
                raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, m_userID));
                sendVideoStream();
            }
        } else if (!b_isVTLWebcamPaused && !camMuted && !camPaused) {
            // Only a camera that sends is paused by the share, and only that
            // one is sent again when the share ends.
            b_isVTLWebcamPaused = true;
            pauseVideoStream();
        }
    } else if (value == QLatin1String("VTL Stop")) {
        b_isVTL = false;
        // The flag is reset before sending, so a second "VTL Stop" does not restart the camera.
        if (b_isVTLWebcamPaused) {
            b_isVTLWebcamPaused = false;
            raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, m_userID));
            sendVideoStream();
        }
        // Only a user who is on the share's screen is moved; b_isVTL is already false, so the view
        // falls back to another one.
        if (screen == QLatin1String("VTL"))
            gotoCurrentView();
    }
}

// Works in two phases. While the player screen is not active, a command only stores source, type
// and pause state and opens the screen. Once it is active, commands are turned into player events.
void FMSEndpoint::applyVideoPlayer(const amf::Value &state, const QString &value, const QString &screen)
{
    // The controller's own player drives itself.
    if (state[u"VidController"].toString() == m_userID)
        return;
    // "Close FLV" is let through on each screen, so that it can clear b_isWVP and the player mute.
    // Other commands lead to take-up: "Volume FLV" on the "Webcams" screen opens the player but
    // raises no volume event.
    if (value != QLatin1String("Close FLV") && screen != QLatin1String("WVP")) {
        // Take-up: the player screen starts from what is kept here. The
        // other keys of the record are applied all the same.
        const bool iOS = m_facts.isIOS && state.contains(u"VidSource_iOS");
        // The iOS source is used only if the record has one; otherwise iOS takes the common source
        // too. onFlvPosSync compares the shared position's "Video" with this value.
        wvp_vidSource = state[iOS ? u"VidSource_iOS" : u"VidSource"].toString();
        wvp_vidType = state.contains(u"VidType") ? state[u"VidType"].toString() : QStringLiteral("standard");
        wvp_vidPause = value == QLatin1String("Pause FLV");
        b_isWVP = true;
        gotoCurrentView();
        return;
    }
    const amf::Value &slider = state[u"SliderValue"];
    if (value == QLatin1String("Play FLV")) {
        raise(WebVideoEvent(WebVideoEvent::VIDEO_PLAY, numberText(slider)));
        // guestFLVMuted is kept apart from guestMuted, so ending the player's mute does not undo
        // one set through the "Audio" key. A repeated play command neither stops the audio nor
        // reports the mute again.
        if (state.contains(u"VidPlayerMuteVOIP") && flagValue(state[u"VidPlayerMuteVOIP"])) {
            if (!guestFLVMuted) {
                guestFLVMuted = true;
                stopAudioStream();
                raiseMuteChange();
            }
        } else if (guestFLVMuted) {
            guestFLVMuted = false;
            raiseMuteChange();
        }
    } else if (value == QLatin1String("ReSync FLV")) {
        // Lets the next "flvPos" sync adjust the player once more.
        b_isVidSynced = false;
    } else if (value == QLatin1String("Mute FLV")) {
        raise(WebVideoEvent(flagValue(state[u"VidMuted"]) ? WebVideoEvent::VIDEO_MUTE : WebVideoEvent::VIDEO_UNMUTE));
    } else if (value == QLatin1String("Volume FLV")) {
        raise(WebVideoEvent(WebVideoEvent::VOLUME_CHANGE, numberText(state[u"VidVolume"])));
    } else if (value == QLatin1String("Size FLV")) {
        raise(WebVideoEvent(WebVideoEvent::SIZE_CHANGE, state[u"VidSize"].toString()));
    } else if (value == QLatin1String("Scan FLV")) {
        raise(WebVideoEvent(WebVideoEvent::POSITION_CHANGE, numberText(slider)));
        b_isVidSynced = false;
    } else if (value == QLatin1String("Stop FLV")) {
        raise(WebVideoEvent(WebVideoEvent::VIDEO_STOP));
        b_isVidSynced = false;
    } else if (value == QLatin1String("Pause FLV")) {
        raise(WebVideoEvent(WebVideoEvent::VIDEO_PAUSE, numberText(slider)));
    } else if (value == QLatin1String("Step FLV")) {
        raise(WebVideoEvent(WebVideoEvent::VIDEO_STEP, integerText(state[u"StepDirection"])));
    } else if (value == QLatin1String("Slow FLV")) {
        // The position goes out before the direction, so slow motion begins from the slider's
        // place.
        raise(WebVideoEvent(WebVideoEvent::POSITION_CHANGE, numberText(slider)));
        raise(WebVideoEvent(WebVideoEvent::VIDEO_SLOW, integerText(state[u"SlowDirection"])));
    } else if (value == QLatin1String("Close FLV")) {
        raise(WebVideoEvent(WebVideoEvent::VIDEO_CLOSE));
        // Must be cleared before gotoCurrentView, which would otherwise name "WVP" again.
        b_isWVP = false;
        // Besides a play command without the mute, this is where the player's mute ends; without
        // it the microphone would still count as muted after the player is gone.
        if (guestFLVMuted) {
            guestFLVMuted = false;
            raiseMuteChange();
        }
        gotoCurrentView();
    }
}

void FMSEndpoint::applyDemoVideo(const amf::Value &state, const QString &value)
{
    // Evaluated for each "DemoVideo" value, before the command itself, but the event is raised
    // only when the mute differs from the last one.
    const bool muted = flagValue(state[u"DemoVideoMute"]);
    if (muted != isDemoVideoMuted) {
        isDemoVideoMuted = muted;
        raise(DepoEvent(muted ? DepoEvent::DEMO_VIDEO_MUTED : DepoEvent::DEMO_VIDEO_UNMUTED, muted));
    }
    // Opens the demo once and tells whether this call did it. Pause and start both use it, so
    // someone who joins during a pause still gets the tile. A demo already running is left alone,
    // and its time is not read here.
    const auto open = [this, &state] {
        if (isDemoVideoPlaying)
            return false;
        playDemoStream();
        addIncomingStream(QStringLiteral("Demo Video"), kDemoStream, 0);
        isDemoVideoPlaying = true;
        raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, kDemoStream));
        m_demoVideoTime = wholeSeconds(state[u"DemoVideoTime"]);
        return true;
    };
    if (value == QLatin1String("stop")) {
        // Without a running demo there is nothing to close, yet the stopped event below is raised
        // all the same, with false as its value.
        if (isDemoVideoPlaying) {
            closeStream(kDemoStream);
            raise(MeetingEvent(MeetingEvent::WEBCAM_DELETE, kDemoStream));
            isDemoVideoPaused = isDemoVideoPlaying = false;
            removeIncomingStream(kDemoStream);
        }
        raise(DepoEvent(DepoEvent::DEMO_VIDEO_STOPPED, isDemoVideoPlaying));
    } else if (value == QLatin1String("pause")) {
        open();
        // Read again because open sets the time only when it really opens. For a demo already
        // running, a pause at 42.7 seeks to 42.
        m_demoVideoTime = wholeSeconds(state[u"DemoVideoTime"]);
        if (rtmp::Stream *s = stream(kDemoStream)) {
            s->pause();
            s->seek(m_demoVideoTime);
        }
        isDemoVideoPaused = true;
        raise(DepoEvent(DepoEvent::DEMO_VIDEO_PAUSED, true));
    } else if (value == QLatin1String("start")) {
        // Only a demo opened just now is moved to the server's time; a repeated start does not
        // make a running one jump.
        if (open()) {
            if (rtmp::Stream *s = stream(kDemoStream))
                s->seek(m_demoVideoTime);
        }
        rtmp::Stream *s = stream(kDemoStream);
        if (isDemoVideoPaused) {
            if (s)
                s->resume();
            isDemoVideoPaused = false;
        }
        // The volume follows the mute in this same record, also when the demo was already running.
        if (s)
            s->setVolume(muted ? 0 : 1);
        raise(DepoEvent(DepoEvent::DEMO_VIDEO_PLAYING, true));
    }
}

void FMSEndpoint::applyExhibit(const amf::Value &state, const QString &value)
{
    // Without a controller in the record nobody controls it, hosts included.
    const bool hasController = state.contains(u"Exhibit_Controller");
    // With Exhibit_Controller "12", participant "12" and each host control the exhibit; others do
    // not.
    const bool controls = hasController && (state[u"Exhibit_Controller"].toString() == m_userID || canHost);
    if (value == QLatin1String("Start Exhibit")) {
        // A record from an earlier exhibit is used again, and the keys set below overwrite their
        // old values.
        if (!m_currentExhibit)
            m_currentExhibit = amf::Value::record();
        amf::Value &ex = *m_currentExhibit;
        const QString editors = state[u"Exhibit_Editors"].toString();
        ex.set(QStringLiteral("fileDetails"), state[u"Exhibit_File"]);
        ex.set(QStringLiteral("isController"), controls);
        ex.set(QStringLiteral("editorsList"), editors);
        ex.set(QStringLiteral("title"), state[u"Exhibit_Title"].toString());
        // Whole entries are compared, not parts of the text: with editors "12,115", id "15" may
        // not edit. An empty own id never may, even if the list is empty.
        ex.set(QStringLiteral("canEdit"), !m_userID.isEmpty() && editors.split(u',').contains(m_userID));
        // The first start raises START_EXHIBIT; further ones until "End Exhibit" count as updates
        // of the open exhibit.
        if (!b_isExhibit) {
            b_isExhibit = true;
            raise(DepoEvent(DepoEvent::START_EXHIBIT, ex));
        } else {
            raise(DepoEvent(DepoEvent::UPDATE_EXHIBIT, ex));
        }
    } else if (value == QLatin1String("End Exhibit") && m_currentExhibit) {
        b_isExhibit = false;
        // Who controls is worked out from the ending record, not from the stored isController. An
        // end without Exhibit_Controller therefore raises CLOSE_EXHIBIT, even for a host. The
        // exhibit record is kept afterwards.
        raise(DepoEvent(controls ? DepoEvent::STOP_EXHIBIT : DepoEvent::CLOSE_EXHIBIT, *m_currentExhibit));
    }
}
