#pragma once
// What the endpoint needs of the application object that holds it. The
// application object implements it; tests give a recording stand-in.
#include <QString>

namespace session {

class EndpointHost {
public:
    virtual ~EndpointHost() = default;
    // Announces an application event ("ExitApp") on the application object.
    // The host may drop the endpoint from inside this call (deleteLater is
    // the safe way; the endpoint also copes with an immediate delete).
    virtual void announceApplicationEvent(const QString &type) = 0;
    // Every address of the fallback order has failed. The application shows
    // its connection-lost text over the active screen and leaves the meeting
    // as on "ExitApp" (it may drop the endpoint from inside this call too).
    virtual void connectionFailed() = 0;
    // The class name, without package, of the active screen ("Webcams",
    // "WVP", "VTL", "WhiteboardView", ...); empty when none is known.
    virtual QString activeScreenName() const { return {}; }
};

} // namespace session
