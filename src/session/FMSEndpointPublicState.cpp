// The endpoint's values that screens read and the few they write.
#include "session/FMSEndpoint.h"

#include "rtmp/SharedObject.h"
#include "session/MeetingEvent.h"
#include "session/ValueRules.h"

using namespace session;

void FMSEndpoint::setVideoLayout(const QString &name)
{
    m_videoLayout = name;
    raise(MeetingEvent(MeetingEvent::WEBCAM_LAYOUT_CHANGE, name));
}

amf::Value FMSEndpoint::exhibitObject() const
{
    if (b_isExhibit && m_currentExhibit)
        return *m_currentExhibit;
    return amf::Value::record({{QStringLiteral("isController"), false}});
}

bool FMSEndpoint::recording() const
{
    return isDeposition() ? b_isDepoRecording : b_isRecording;
}

bool FMSEndpoint::recordingPaused() const
{
    return isDeposition() && b_isDepoRecordingPaused;
}

QList<amf::Value> FMSEndpoint::fileList() const
{
    if (!canDownload || !m_fileShare)
        return {};
    const amf::Value list = m_fileShare->property(QStringLiteral("list"));
    return list.unwrapped().isList() ? list.unwrapped().items() : QList<amf::Value>{};
}

QString FMSEndpoint::getAspectRatio(const QString &userID) const
{
    auto it = o_AllUsers.constFind(userID);
    if (it == o_AllUsers.constEnd())
        return QStringLiteral("4:3");
    const amf::Value &profile = it.value()[u"Permissions"][u"VideoProfile"];
    if (!profile.isRecord())
        return QStringLiteral("4:3");
    return ratioText(numberValue(profile[u"VProfile_Width"]), numberValue(profile[u"VProfile_Height"]));
}
