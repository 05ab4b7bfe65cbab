// The meeting's key/value state as the server sends it.
#include "session/FMSEndpoint.h"

namespace session {

void FMSEndpoint::receiveUpdateMeetingState(const amf::Value &) {}

} // namespace session
