// The endpoint's values that screens read and the few they write.
#include "session/FMSEndpoint.h"

#include "session/MeetingEvent.h"

using namespace session;

void FMSEndpoint::setVideoLayout(const QString &name)
{
    m_videoLayout = name;
    raise(MeetingEvent(MeetingEvent::WEBCAM_LAYOUT_CHANGE, name));
}

