/*
 * Turns the choice of front or back into a camera object held by the endpoint. A key built from
 * the device is stored on each chosen camera as a property, and later choices look for that key
 * before they make a new object.
 */
#include "CameraChoice.h"

#include "media/CameraDevices.h"
#include "media/VideoInput.h"
#include "session/FMSEndpoint.h"
#include "session/SessionText.h"
#include "shell/meetingApp_Tellarion_Android.h"

namespace video {

namespace {
const char *const kDeviceId = "tellCameraDevice";

// Kind 1 with id "a" gives "1:a", so equal ids of different kinds stay apart.
QString deviceKey(const media::CameraDevice &d)
{
    return QString::number(int(d.kind)) + u':' + d.id;
}
} // namespace

bool CameraChoice::useFront()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app)
        return true;
    const amf::Value &v = app->o_userSettings.get(u"usefrontcamera");
    // Only a stored boolean false means the back camera; a value of another type counts as front.
    return !v.isBool() || v.toBool();
}

bool CameraChoice::choose(FMSEndpoint &ep, bool front)
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (!app)
        return false;
    // Written before the camera is looked up, so the choice is kept even when no camera is found.
    app->setUserSetting(QStringLiteral("usefrontcamera"), front);
    const std::optional<media::CameraDevice> device = app->getCamera(front ? QStringLiteral("front") : QStringLiteral("back"));
    if (!device) {
        session::trace(QStringLiteral("Camera controls: the machine has no camera"));
        return false;
    }
    const QString key = deviceKey(*device);
    auto *current = qobject_cast<media::VideoInput *>(ep.userCamera.data());
    media::VideoInput *camera = nullptr;
    // A current camera that does not carry the key yet is still recognised by its name.
    if (current && (current->property(kDeviceId).toString() == key || current->name() == device->description))
        camera = current;
    for (media::VideoInput *held : ep.findChildren<media::VideoInput *>(Qt::FindDirectChildrenOnly)) {
        if (!camera && held->property(kDeviceId).toString() == key)
            camera = held;
    }
    if (!camera) {
        camera = media::CameraDevices::make(*device, &ep);
        if (!camera) {
            session::trace(QStringLiteral("Camera controls: camera \"%1\" cannot be opened").arg(device->description));
            return false;
        }
    }
    camera->setProperty(kDeviceId, key);
    // Reached only with a camera in hand, so the failing paths above leave the endpoint's camera
    // and flag untouched.
    ep.hasVideo = true;
    ep.userCamera = camera;
    return true;
}

void CameraChoice::lockLandscape(bool)
{
}

} // namespace video
