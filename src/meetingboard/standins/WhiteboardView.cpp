// Stand-in for the meeting whiteboard screen until that subsystem lands, on
// the standard-meeting base screen so that its menu and exit work.
#include "session/standins/MeetingStandIn.h"

namespace {
const bool registered = [] {
    MeetingStandIn::registerStandIn(QStringLiteral("WhiteboardView"));
    return true;
}();
} // namespace
