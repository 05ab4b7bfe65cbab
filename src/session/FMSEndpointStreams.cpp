// The user's own published stream and the incoming streams.
//
// The other duties call the stream hooks declared in FMSEndpoint.h. The
// bodies here are the small forms the meeting needs to run: a stream per
// played name, the own stream published under the user id, the server calls
// and events of starting and stopping; the media layer fills in cameras,
// microphones and video objects.
#include "session/FMSEndpoint.h"

#include "rtmp/Stream.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"

using namespace session;

void FMSEndpoint::stopAudioStream()
{
    micMuted = true;
    if (isStandard())
        callFMServer(QStringLiteral("setTransmittingAudio"), std::nullopt, {false});
    o_GlowStatus.insert(m_userID, false);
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

void FMSEndpoint::beginMyStream()
{
    if (!userCamera && !userMicrophone) {
        callFMServer(QStringLiteral("noStream"));
        return;
    }
    if (m_connection) {
        delete m_ownStream;
        m_ownStream = new rtmp::Stream(m_connection, this);
        m_ownStream->setBufferTime(0);
        m_ownStream->publish(m_userID);
    }
    if (!isStandard())
        return;
    if (initCamOn)
        sendFirstVideoStream();
    else
        stopVideoStream();
    if (initMicOn)
        sendAudioStream();
    else
        stopAudioStream();
}

void FMSEndpoint::subStream(const QString &streamName)
{
    if (streamName.isEmpty() || !m_connection)
        return;
    dropStream(streamName);
    auto *s = new rtmp::Stream(m_connection, this);
    s->setClient(this);
    QObject::connect(s, &rtmp::Stream::status, this, [this](const rtmp::StatusEvent &e) { connectHandler(e); });
    QObject::connect(s, &rtmp::Stream::asyncError, this, [this](const QString &text) { onFault(text); });
    s->play(streamName);
    s->receiveVideo(false);
    const amf::Value *rec = record(streamName);
    if (!canReceiveAudio && rec && (!(*rec)[u"IsHost"].toBool() || isDeposition()))
        s->receiveAudio(false);
    m_streams.insert(streamName, s);
}

void FMSEndpoint::sendAudioStream()
{
    if (!hasSWAudio() || !hasMic || guestMuted || guestFLVMuted)
        return;
    micMuted = false;
    if (isStandard())
        callFMServer(QStringLiteral("setTransmittingAudio"), std::nullopt, {true});
    o_GlowStatus.insert(m_userID, true);
    raise(MeetingEvent(MeetingEvent::WEBCAM_VOIP_STARTED, translateFMLEStream(m_userID)));
    raise(MeetingEvent(MeetingEvent::MICROPHONE_LOCK_CHANGE, SessionEvent::flagText(true)));
}

void FMSEndpoint::sendVideoStream()
{
    if (!hasSWVideo() || !hasVideo)
        return;
    camMuted = false;
    camPaused = false;
    callFMServer(QStringLiteral("setVideoStatus"), std::nullopt, {true});
    if (isDeposition())
        callFMServer(QStringLiteral("setVideoStreamStatus"), std::nullopt, {m_userID, true});
    raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, m_userID));
}

void FMSEndpoint::sendFirstVideoStream()
{
    if (!hasSWVideo() || !hasVideo)
        return;
    camMuted = false;
    camPaused = false;
    raise(MeetingEvent(MeetingEvent::WEBCAM_REFRESH_ALL));
}

void FMSEndpoint::pauseVideoStream()
{
    if (camPaused)
        return;
    camPaused = true;
    camMuted = false;
    raise(MeetingEvent(MeetingEvent::WEBCAM_PAUSED));
}

void FMSEndpoint::updateCameraSettings() {}

void FMSEndpoint::startDesktopShare(const QString &version)
{
    Q_UNUSED(version);
    if (!m_connection)
        return;
    delete m_vtlStream;
    m_vtlStream = new rtmp::Stream(m_connection, this);
    m_vtlStream->setClient(this);
    QObject::connect(m_vtlStream, &rtmp::Stream::status, this, [this](const rtmp::StatusEvent &e) { connectHandler(e); });
    QObject::connect(m_vtlStream, &rtmp::Stream::asyncError, this, [this](const QString &text) { onFault(text); });
    m_vtlStream->play(QStringLiteral("VTLStream"));
    m_vtlStream->receiveVideo(false);
}

void FMSEndpoint::receiveVTLVideo()
{
    if (m_vtlStream)
        m_vtlStream->receiveVideo(true);
}

void FMSEndpoint::clearStreams()
{
    for (const QPointer<rtmp::Stream> &s : std::as_const(m_streams))
        if (s) {
            s->close();
            s->deleteLater();
        }
    m_streams.clear();
}

void FMSEndpoint::dropStream(const QString &streamName)
{
    if (QPointer<rtmp::Stream> s = m_streams.take(streamName)) {
        s->close();
        s->deleteLater();
    }
}

rtmp::Stream *FMSEndpoint::incomingStream(const QString &streamName) const
{
    return m_streams.value(streamName).data();
}

QString FMSEndpoint::translateFMLEStream(const QString &userID, const QString &streamName) const
{
    if (!userID.isEmpty()) {
        for (auto it = o_FMLENetStreams.cbegin(); it != o_FMLENetStreams.cend(); ++it)
            if (it.value() == userID)
                return it.key();
        return userID;
    }
    return o_FMLENetStreams.value(streamName, streamName);
}
