/*
 * Fills the record of application, system and runtime facts by asking the device layer on each
 * call; nothing is cached here, and the caller gets its own copy.
 */
#include "session/RuntimeFacts.h"

#include "device/DeviceInfo.h"

namespace session {

RuntimeFacts RuntimeFacts::current()
{
    RuntimeFacts f;
    f.appName = dev::DeviceInfo::appName();
    f.appVersion = dev::DeviceInfo::appVersion();
    f.osDescription = dev::DeviceInfo::osDescription();
    f.runtimeName = dev::DeviceInfo::runtimeName();
    f.runtimeVersion = dev::DeviceInfo::runtimeVersion();
    f.isIOS = dev::DeviceInfo::isIOS();
    return f;
}

} // namespace session
