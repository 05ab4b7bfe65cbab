/*
 * Holds the steps for giving the application a new media-server endpoint. connectNew() replaces
 * the current one and calls the caller's function between creation and connection; that function
 * can use sharedFields() for names and general rights and devices() for camera and microphone.
 */
#include "EndpointSetup.h"

#include "MeetingProperties.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"

#include "media/AudioInput.h"
#include "media/CameraDevices.h"
#include "media/MicrophoneDevices.h"
#include "media/VideoInput.h"

#include <cmath>

namespace entry {

void EndpointSetup::connectNew(meetingApp_Tellarion_Android &app, const amf::Value &properties,
                               const std::function<void()> &setUp)
{
    // The running meeting is left while o_MediaServer still refers to its endpoint.
    app.leaveRunningMeeting();
    auto *endpoint = new FMSEndpoint(&app, properties, &app);
    app.o_MediaServer = endpoint;
    // The caller's function finds the endpoint through o_MediaServer, so that is assigned first.
    // Its fields are filled before connect() starts to use the endpoint.
    setUp();
    endpoint->connect();
    app.announce(QString::fromLatin1(ApplicationEvent::FMS_ENDPOINT_CREATED));
}

void EndpointSetup::sharedFields(meetingApp_Tellarion_Android &app, FMSEndpoint &ep, const amf::Value &p, int meetingId,
                                 const QString &userName)
{
    const amf::Value &rights = p.get(u"Meet_DefaultUserPerms");
    ep.clientVersion = app.s_AppVer();
    ep.meetingID = meetingId;
    ep.meetingName = p.get(u"Meet_Name").toString();
    ep.userName = userName;
    ep.setRequireEncryption(p.get(u"Acc_MSEncrypt").toDouble() != 0);
    ep.canReceiveAudio = MeetingProperties::grants(rights, QStringLiteral("ReceiveAudio"));
    ep.canReceiveVideo = MeetingProperties::grants(rights, QStringLiteral("ReceiveVideo"));
    // Chat and the user list are on unless their property reads as zero, whereas the rights around
    // them must be granted.
    ep.canChat = !MeetingProperties::readsAsZero(p.get(u"Meet_EnableChat"));
    ep.canUserList = !MeetingProperties::readsAsZero(p.get(u"Meet_EnableUserList"));
    ep.canVidLayout = MeetingProperties::grants(rights, QStringLiteral("VidLayout"));
    ep.setVideoLayout(p.get(u"Meet_DefaultVidLayout").toString());
}

void EndpointSetup::devices(meetingApp_Tellarion_Android &app, FMSEndpoint &ep, double cameraBandwidth)
{
    // The camera and microphone belong to the endpoint and go with it.
    const amf::Value &front = app.o_userSettings.get(u"usefrontcamera");
    // Only a stored boolean true picks the front camera; a missing value or one of another type
    // means the back one.
    if (const std::optional<media::CameraDevice> device =
            app.getCamera(front.isBool() && front.toBool() ? QStringLiteral("front") : QStringLiteral("back"))) {
        if (media::VideoInput *camera = media::CameraDevices::make(*device, &ep)) {
            ep.userCamera = camera;
            ep.hasVideo = true;
            ep.camBandwidth = cameraBandwidth;
        }
    }
    if (media::AudioInput *mic = media::MicrophoneDevices::makeDefault(&ep)) {
        // The default gain is set first and stays when the stored one cannot be used.
        mic->setGain(kMicrophoneGain);
        // A stored gain may be a number or its text ("80").
        const amf::Value &stored = app.o_userSettings.get(u"gain");
        bool ok = stored.isNumber();
        double gain = ok ? stored.toDouble() : 0;
        // Text such as " 79.6 " is trimmed, read as 79.6 and rounded to 80. Text that is no number
        // clears ok.
        if (stored.isString())
            gain = stored.toString().trimmed().toDouble(&ok);
        // Text like "inf" or "nan" can parse as a number but has no integer to round to.
        if (ok && std::isfinite(gain))
            mic->setGain(int(std::lround(gain)));
        ep.userMicrophone = mic;
        ep.hasMic = true;
    }
}

} // namespace entry
