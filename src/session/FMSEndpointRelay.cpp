// Transcript relay and server notices.
#include "session/FMSEndpoint.h"

using namespace session;

void FMSEndpoint::setKickBool(const amf::Value &message)
{
    b_IntentionalDisconnect = true;
    if (!message.isNullish())
        s_DisconnectMsg = message.toString();
}

void FMSEndpoint::receiveRecordingDelay(const amf::Value &) {}
void FMSEndpoint::receiveServerMessage(const amf::Value &, const amf::Value &) {}
void FMSEndpoint::receiveRecordingStatus(const amf::Value &) {}
void FMSEndpoint::onMetaData(const amf::Value &) {}
void FMSEndpoint::addLine(const amf::Value &) {}
void FMSEndpoint::rmvLine() {}
void FMSEndpoint::clearAllSteno() {}
void FMSEndpoint::globReplace(const amf::Value &, const amf::Value &) {}
void FMSEndpoint::bulkReplace(const amf::Value &, const amf::Value &, const amf::Value &) {}
void FMSEndpoint::beginTechHelpSession(const amf::Value &) {}

