#pragma once
// The wire form of one remote call and its answer, without any I/O.
//
// A request is an AMF0 packet (version 3, no headers, one message to target
// "null" with response URI "/<n>") whose body is a one-element strict array
// holding, through the AMF3 switch marker, a
// "flex.messaging.messages.RemotingMessage": destination, source = service,
// operation = method, body = the arguments in order, a message id, and the
// channel id in its headers ("DSEndpoint").
//
// The answer is the gateway's packet: an AcknowledgeMessage carries the result
// in its body, an ErrorMessage carries faultCode, faultString, faultDetail. A
// plain AMF0 "/<n>/onResult" or "/<n>/onStatus" answer is understood too.
#include "RemotingFault.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace remoting {

inline constexpr const char *kRemotingMessage = "flex.messaging.messages.RemotingMessage";
inline constexpr const char *kAcknowledgeMessage = "flex.messaging.messages.AcknowledgeMessage";
inline constexpr const char *kErrorMessage = "flex.messaging.messages.ErrorMessage";

struct RemotingRequest {
    QString destination = QStringLiteral("amfphp");
    QString channelId = QStringLiteral("ctamf");
    QString service;
    QString method;
    QList<amf::Value> arguments;
    QString messageId;
    QString responseUri = QStringLiteral("/1");
};

struct RemotingAnswer {
    bool isFault = false;
    amf::Value result;     // when not a fault
    RemotingFault fault;   // when a fault
    QString messageId;     // of the answer message ("" when it has none)
    QString correlationId; // the request's message id, when the answer names it
};

class RemotingEnvelope {
public:
    static QByteArray encodeRequest(const RemotingRequest &request);
    static base::Expected<RemotingRequest> decodeRequest(QByteArrayView packet);

    static QByteArray encodeResult(const RemotingRequest &request, const amf::Value &result,
                                   const QString &messageId);
    static QByteArray encodeFault(const RemotingRequest &request, const RemotingFault &fault,
                                  const QString &messageId);
    static base::Expected<RemotingAnswer> decodeAnswer(QByteArrayView packet);
};

} // namespace remoting
