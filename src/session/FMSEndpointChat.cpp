// Chat and alert history.
#include "session/FMSEndpoint.h"

using namespace session;

void FMSEndpoint::updateMessages(const amf::Value &, const amf::Value &) {}
void FMSEndpoint::clearChatHistory() {}
void FMSEndpoint::clearAlertHistory() {}

