// The meeting's key/value state as the server sends it.
#include "session/FMSEndpoint.h"

using namespace session;

void FMSEndpoint::receiveUpdateMeetingState(const amf::Value &) {}

