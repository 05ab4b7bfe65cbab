#pragma once
// Turns a web-service fault into the notice the user sees:
// - "Method access blocked by beforeFilter in Admin class": the resource text
//   MeetingAdmin2244 alone, adminClassError set;
// - "Method access blocked by beforeFilter in Host class": MeetingHost3512
//   alone, hostClassError set;
// - any other fault string: that string (or MeetingHost3513 for "Send
//   failed"), two line feeds, "Error Details: #" and the last "#"-piece of the
//   fault detail. Such a fault is to be reported to the service's error log,
//   unless it is "Send failed".
#include "AMFErrorEvent.h"
#include "remoting/RemotingFault.h"

class WebServiceHost;

struct FaultMessage {
    static constexpr const char *kAdminRefusal = "Method access blocked by beforeFilter in Admin class";
    static constexpr const char *kHostRefusal = "Method access blocked by beforeFilter in Host class";

    AMFErrorEvent event;
    bool report = false; // send "logError" for it

    static FaultMessage translate(const remoting::RemotingFault &fault, const WebServiceHost &host);
};
