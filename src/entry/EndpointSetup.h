#pragma once
// What both joiners set on a new media-server endpoint from the meeting's
// properties: the fields every meeting reads the same way, and the user's
// camera and microphone.
#include "amf/AmfValue.h"

#include <functional>

class FMSEndpoint;
class meetingApp_Tellarion_Android;

namespace entry {

struct EndpointSetup {
    // The microphone's gain unless the user settings hold one ("gain").
    static constexpr int kMicrophoneGain = 15;

    // Leaves a running meeting, makes the new endpoint the application's,
    // lets `setUp` set its fields, connects it and announces
    // "FMSEndpointCreated".
    static void connectNew(meetingApp_Tellarion_Android &app, const amf::Value &properties,
                           const std::function<void()> &setUp);
    // Version, meeting id and name, user name, encryption, the default
    // rights, chat and participant list, the video layout.
    static void sharedFields(meetingApp_Tellarion_Android &app, FMSEndpoint &ep, const amf::Value &properties,
                             int meetingId, const QString &userName);
    // The camera (front or back by the user setting, through getCamera) made
    // into the endpoint's camera, with its bandwidth, and the default
    // microphone made into its microphone (gain 15, or the user
    // settings' "gain" when that is a number). Both are children of the
    // endpoint.
    static void devices(meetingApp_Tellarion_Android &app, FMSEndpoint &ep, double cameraBandwidth);
};

} // namespace entry
