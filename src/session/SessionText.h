#pragma once
// Texts of the endpoint: tag removal for incoming lines, the rejection and
// termination messages, and trace output that never carries secrets.
#include "amf/AmfValue.h"
#include "session/ChatLineFormat.h"

#include <QString>

namespace session {

// "The connection to the media server was rejected.\n(NetConnection.Connect.Rejected)",
// then the announced disconnect message and the server's own message, each
// after a blank line. `application` is the status's application record.
QString rejectionText(bool intentionalDisconnect, const QString &disconnectMsg, const amf::Value &application);

// "" unless the server announced the disconnect; then the announced message,
// "Connection terminated." when it is empty (written back to `disconnectMsg`).
QString terminationText(bool intentionalDisconnect, QString &disconnectMsg);

// A one-line form of a value for trace lines, with the values of secret keys
// (passwords, session ids, tokens, keys) replaced by "***".
QString traceText(const amf::Value &v);

// Writes a trace line of the session (logging category "tell.session").
void trace(const QString &line);

} // namespace session
