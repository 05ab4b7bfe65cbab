// The user's own published stream and the incoming streams.
#include "session/FMSEndpoint.h"

#include "session/MeetingEvent.h"

using namespace session;

void FMSEndpoint::stopAudioStream()
{
    micMuted = true;
    if (isStandard())
        callFMServer(QStringLiteral("setTransmittingAudio"), std::nullopt, {false});
    raise(MeetingEvent(MeetingEvent::WEBCAM_VOIP_ENDED, m_userID));
    raise(MeetingEvent(MeetingEvent::MICROPHONE_LOCK_CHANGE, SessionEvent::flagText(false)));
}

void FMSEndpoint::stopVideoStream()
{
    camMuted = true;
    camPaused = false;
    callFMServer(QStringLiteral("setVideoStatus"), std::nullopt, {false});
    if (isDeposition())
        callFMServer(QStringLiteral("setVideoStreamStatus"), std::nullopt, {m_userID, false});
}

