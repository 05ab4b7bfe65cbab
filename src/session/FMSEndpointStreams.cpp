// The user's own published stream and the incoming streams.
#include "session/FMSEndpoint.h"

#include "media/AudioInput.h"
#include "media/AudioOutput.h"
#include "media/MediaFactory.h"
#include "media/MediaModule.h"
#include "media/Video.h"
#include "media/VideoInput.h"
#include "rtmp/TagSource.h"
#include "session/MeetingEvent.h"
#include "session/SessionText.h"
#include "session/VTLClient.h"

using namespace session;

namespace {
media::VideoInput *cameraOf(const QPointer<QObject> &o)
{
    return qobject_cast<media::VideoInput *>(o.data());
}
media::AudioInput *microphoneOf(const QPointer<QObject> &o)
{
    return qobject_cast<media::AudioInput *>(o.data());
}
// A new video object of the media module; nullptr without the module (the
// meeting goes on without pictures).
media::Video *newVideo(QObject *parent)
{
    media::MediaFactory *media = media::MediaModule::factory();
    return media ? media->makeVideo(parent) : nullptr;
}
} // namespace

// --- records the stream duty reads -------------------------------------------

const amf::Value &FMSEndpoint::userRecord(const QString &userID) const
{
    static const amf::Value none;
    auto it = o_AllUsers.constFind(userID);
    return it == o_AllUsers.constEnd() ? none : *it;
}

bool FMSEndpoint::hasSWAudio() const
{
    const amf::Value &flag = userRecord(m_userID)[u"Permissions"][u"hasSWAudio"];
    return flag.isBool() && flag.toBool();
}

bool FMSEndpoint::hasSWVideo() const
{
    const amf::Value &flag = userRecord(m_userID)[u"Permissions"][u"hasSWVideo"];
    return flag.isBool() && flag.toBool();
}

amf::Value FMSEndpoint::ownVideoProfile() const
{
    const amf::Value &p = userRecord(m_userID)[u"Permissions"][u"VideoProfile"];
    if (p.isRecord() && p[u"VProfile_Width"].toInt() > 0 && p[u"VProfile_Height"].toInt() > 0)
        return p;
    // No usable profile for the own id (a missing record, or a switched-off
    // mobile profile without a standard one): profile 0 at 320x240.
    return amf::Value::record({{QStringLiteral("VProfile_ID"), 0},
                               {QStringLiteral("VProfile_Width"), 320},
                               {QStringLiteral("VProfile_Height"), 240},
                               {QStringLiteral("VProfile_Rate"), 15},
                               {QStringLiteral("VProfile_Compression"), 0}});
}

bool FMSEndpoint::heldByRights(const QString &streamName, bool audio) const
{
    const amf::Value &record = userRecord(streamName);
    if (!record.isRecord())
        return false;
    if (audio ? canReceiveAudio : canReceiveVideo)
        return false;
    return !record[u"IsHost"].toBool() || isDeposition();
}

// --- the own stream -------------------------------------------------------------

void FMSEndpoint::attachStreamHandlers(rtmp::Stream *stream)
{
    QObject::connect(stream, &rtmp::Stream::status, this, [this](const rtmp::StatusEvent &e) { connectHandler(e); });
    QObject::connect(stream, &rtmp::Stream::asyncError, this, [this](const QString &text) { onFault(text); });
}

media::Video *FMSEndpoint::makeVideo(const QString &streamName, rtmp::Stream *stream)
{
    if (media::Video *old = m_videos.take(streamName))
        old->deleteLater();
    media::Video *video = newVideo(this);
    if (!video)
        return nullptr;
    if (stream) {
        const auto report = [streamName](const QString &text) {
            trace(QStringLiteral("FMSEndpoint stream %1: %2").arg(streamName, text));
        };
        video->attachStream(stream);
        QObject::connect(video, &media::Video::error, this, report);
        media::MediaModule::factory()->makeStreamAudio(stream, streamName, audioOutput(), report, video);
    }
    m_videos.insert(streamName, video);
    return video;
}

void FMSEndpoint::beginMyStream()
{
    if (!hasVideo && !hasMic) {
        callFMServer(QStringLiteral("noStream"));
        return;
    }
    if (!m_connection)
        return;
    auto *stream = new rtmp::Stream(m_connection, m_connection);
    m_streams.insert(m_userID, stream);
    stream->setBufferTime(0);
    attachStreamHandlers(stream);
    stream->publish(m_userID, QStringLiteral("live"));
    // The local preview shows the camera only while it sends: attaching it
    // starts the capture device.
    makeVideo(m_userID, nullptr);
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

void FMSEndpoint::updateMicrophoneSettings()
{
    media::AudioInput *mic = microphoneOf(userMicrophone);
    if (!mic)
        return;
    mic->setCodec(QStringLiteral("Speex"));
    mic->setEncodeQuality(6);
    mic->setSilenceLevel(0);
}

void FMSEndpoint::updateCameraSettings()
{
    media::VideoInput *camera = cameraOf(userCamera);
    if (!camera)
        return;
    const amf::Value profile = ownVideoProfile();
    const int rate = int(profile[u"VProfile_Rate"].toInt()) > 0 ? int(profile[u"VProfile_Rate"].toInt()) : 15;
    camera->setMode(int(profile[u"VProfile_Width"].toInt()), int(profile[u"VProfile_Height"].toInt()), rate);
    camera->setQuality(int(camBandwidth), int(profile[u"VProfile_Compression"].toInt()));
    camera->setKeyFrameInterval(rate);
}

void FMSEndpoint::sendAudioStream()
{
    if (!hasSWAudio() || !hasMic || guestMuted || guestFLVMuted)
        return;
    updateMicrophoneSettings();
    rtmp::Stream *own = m_streams.value(m_userID);
    if (own) {
        media::AudioInput *mic = microphoneOf(userMicrophone);
        own->attachAudio(mic ? mic->tagSource() : nullptr);
    }
    micMuted = false;
    if (isStandard())
        callFMServer(QStringLiteral("setTransmittingAudio"), std::nullopt, {true});
    m_glow.insert(m_userID, true);
    raise(MeetingEvent(MeetingEvent::WEBCAM_VOIP_STARTED, ownStreamName()));
    raise(MeetingEvent(MeetingEvent::MICROPHONE_LOCK_CHANGE, SessionEvent::flagText(true)));
}

void FMSEndpoint::stopAudioStream()
{
    if (rtmp::Stream *own = m_streams.value(m_userID))
        own->attachAudio(nullptr);
    micMuted = true;
    if (isStandard())
        callFMServer(QStringLiteral("setTransmittingAudio"), std::nullopt, {false});
    m_glow.insert(m_userID, false);
    raise(MeetingEvent(MeetingEvent::WEBCAM_VOIP_ENDED, ownStreamName()));
    raise(MeetingEvent(MeetingEvent::MICROPHONE_LOCK_CHANGE, SessionEvent::flagText(false)));
}

namespace {
void dropPausedSelf(QPointer<rtmp::Stream> &stream, QPointer<media::Video> &video)
{
    if (stream)
        stream->close();
    if (stream)
        stream->deleteLater();
    if (video)
        video->deleteLater();
    stream = nullptr;
    video = nullptr;
}
} // namespace

void FMSEndpoint::sendFirstVideoStream()
{
    if (!hasSWVideo() || !hasVideo)
        return;
    updateCameraSettings();
    if (rtmp::Stream *own = m_streams.value(m_userID)) {
        media::VideoInput *camera = cameraOf(userCamera);
        own->attachVideo(camera ? camera->tagSource() : nullptr);
        if (media::Video *preview = m_videos.value(m_userID))
            preview->attachCamera(camera);
    }
    camMuted = false;
    camPaused = false;
    dropPausedSelf(m_pausedSelfStream, m_pausedSelfVideo);
    raise(MeetingEvent(MeetingEvent::WEBCAM_REFRESH_ALL));
}

void FMSEndpoint::sendVideoStream()
{
    if (!hasSWVideo() || !hasVideo)
        return;
    updateCameraSettings();
    media::VideoInput *camera = cameraOf(userCamera);
    if (rtmp::Stream *own = m_streams.value(m_userID))
        own->attachVideo(camera ? camera->tagSource() : nullptr);
    if (media::Video *preview = m_videos.value(m_userID))
        preview->attachCamera(camera);
    camMuted = false;
    camPaused = false;
    dropPausedSelf(m_pausedSelfStream, m_pausedSelfVideo);
    callFMServer(QStringLiteral("setVideoStatus"), std::nullopt, {true});
    raise(MeetingEvent(MeetingEvent::WEBCAM_NEW, m_userID));
    if (isDeposition())
        callFMServer(QStringLiteral("setVideoStreamStatus"), std::nullopt, {m_userID, true});
}

void FMSEndpoint::stopVideoStream()
{
    if (rtmp::Stream *own = m_streams.value(m_userID))
        own->attachVideo(nullptr);
    if (media::Video *preview = m_videos.value(m_userID))
        preview->attachCamera(nullptr);
    camMuted = true;
    camPaused = false;
    callFMServer(QStringLiteral("setVideoStatus"), std::nullopt, {false});
    if (isDeposition())
        callFMServer(QStringLiteral("setVideoStreamStatus"), std::nullopt, {m_userID, false});
}

void FMSEndpoint::pauseVideoStream()
{
    if (rtmp::Stream *own = m_streams.value(m_userID))
        own->attachVideo(nullptr);
    if (media::Video *preview = m_videos.value(m_userID))
        preview->attachCamera(nullptr);
    camMuted = false;
    if (camPaused)
        return;
    camPaused = true;
    dropPausedSelf(m_pausedSelfStream, m_pausedSelfVideo);
    if (m_connection)
        m_pausedSelfStream = new rtmp::Stream(m_connection, m_connection);
    raise(MeetingEvent(MeetingEvent::WEBCAM_PAUSED));
}

void FMSEndpoint::playSelfStream()
{
    if (!camPaused || !m_pausedSelfStream)
        return;
    if (m_pausedSelfVideo)
        m_pausedSelfVideo->deleteLater();
    m_pausedSelfVideo = newVideo(this);
    if (m_pausedSelfVideo)
        m_pausedSelfVideo->attachStream(m_pausedSelfStream);
    m_pausedSelfStream->play(m_userID);
    m_pausedSelfStream->receiveAudio(false);
}

media::Video *FMSEndpoint::getIncomingVideo(const QString &userID) const
{
    if (userID == m_userID && camPaused)
        return m_pausedSelfVideo;
    return m_videos.value(userID);
}

// --- incoming streams -------------------------------------------------------------

void FMSEndpoint::subStream(const QString &streamName)
{
    if (streamName.isEmpty() || !m_connection)
        return;
    closeStream(streamName);
    auto *stream = new rtmp::Stream(m_connection, m_connection);
    stream->setClient(this);
    m_streams.insert(streamName, stream);
    stream->play(streamName);
    makeVideo(streamName, stream);
    stream->receiveVideo(false);
    attachStreamHandlers(stream);
    if (heldByRights(streamName, true))
        stream->receiveAudio(false);
}

void FMSEndpoint::closeStream(const QString &streamName)
{
    if (rtmp::Stream *s = m_streams.take(streamName)) {
        s->close();
        s->deleteLater();
    }
    if (media::Video *v = m_videos.take(streamName))
        v->deleteLater();
}

void FMSEndpoint::setStreamReceives(const QString &streamName, std::optional<bool> audio, std::optional<bool> video)
{
    rtmp::Stream *s = m_streams.value(streamName);
    if (!s || streamName == m_userID)
        return;
    if (audio)
        s->receiveAudio(*audio);
    if (video)
        s->receiveVideo(*video);
}

void FMSEndpoint::addIncomingStream(const QString &user, const QString &streamName, double order)
{
    amf::Value entry = amf::Value::record(
        {{QStringLiteral("user"), user}, {QStringLiteral("stream"), streamName}, {QStringLiteral("order"), order}});
    qsizetype at = 0;
    while (at < m_incomingStreams.size() && m_incomingStreams.at(at)[u"order"].toDouble() <= order)
        ++at;
    m_incomingStreams.insert(at, entry);
}

bool FMSEndpoint::removeIncomingStream(const QString &streamName)
{
    for (qsizetype i = 0; i < m_incomingStreams.size(); ++i)
        if (m_incomingStreams.at(i)[u"stream"].toString() == streamName) {
            m_incomingStreams.removeAt(i);
            return true;
        }
    return false;
}

QString FMSEndpoint::translateFMLEStream(const QString &userID, const QString &streamName) const
{
    if (!userID.isEmpty()) {
        for (auto it = m_liveEncoderStreams.cbegin(); it != m_liveEncoderStreams.cend(); ++it)
            if (it.value() == userID)
                return it.key();
        return userID;
    }
    return m_liveEncoderStreams.value(streamName, streamName);
}

void FMSEndpoint::setAudioOutput(media::AudioOutput *output)
{
    m_audioOutput = output;
}

media::AudioOutput *FMSEndpoint::audioOutput() const
{
    if (m_audioOutput)
        return m_audioOutput;
    media::MediaFactory *media = media::MediaModule::factory();
    if (!m_speaker && media) {
        auto *self = const_cast<FMSEndpoint *>(this);
        QString unavailable;
        self->m_speaker = media->makeSpeaker(self, &unavailable);
        if (!unavailable.isEmpty())
            trace(QStringLiteral("FMSEndpoint ") + unavailable);
    }
    return m_speaker;
}

// --- the desktop share and the demo video ------------------------------------------

void FMSEndpoint::playVTLStream(bool throughClient)
{
    if (!m_connection)
        return;
    if (m_vtlStream) {
        m_vtlStream->close();
        m_vtlStream->deleteLater();
    }
    rtmp::Stream *stream = nullptr;
    if (throughClient) {
        if (m_vtlClient)
            m_vtlClient->deleteLater();
        m_vtlClient = new VTLClient(m_connection, this);
        stream = m_vtlClient->playStream();
    } else {
        stream = new rtmp::Stream(m_connection, m_connection);
        stream->play(kVTLStream);
    }
    stream->setClient(this);
    m_vtlStream = stream;
    if (m_vtlVideo)
        m_vtlVideo->deleteLater();
    m_vtlVideo = newVideo(this);
    if (m_vtlVideo)
        m_vtlVideo->attachStream(stream);
    stream->receiveVideo(false);
    attachStreamHandlers(stream);
}

void FMSEndpoint::receiveVTLVideo()
{
    if (m_vtlStream)
        m_vtlStream->receiveVideo(true);
}

void FMSEndpoint::playDemoStream()
{
    subStream(kDemoStream);
}

void FMSEndpoint::dropStreams()
{
    for (auto &s : m_streams)
        if (s)
            s->deleteLater();
    m_streams.clear();
    for (auto &v : m_videos)
        if (v)
            v->deleteLater();
    m_videos.clear();
    dropPausedSelf(m_pausedSelfStream, m_pausedSelfVideo);
}

media::Video *FMSEndpoint::getVTLVideo() const
{
    return m_vtlVideo;
}
